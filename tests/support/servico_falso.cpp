/*
 * A fake of the maker's account service, built on ServidorFalso: the constructor binds each path
 * to one verb and a private handler, and every handler except registration and the link first
 * finds the caller's installation from the bearer token and the X-Instalacao header. Installations
 * live in porToken_, keyed by token. Registration creates one, and the e-mail confirmation
 * (pendente) and password reset (redefinicao) are optional sub-states that later calls advance,
 * replace or clear. Each "mailed" message is appended to emails_ and signalled, so a test reads
 * the code or link from it and feeds it back through confirmar, the link route or abrirLink.
 * Queued answers from enfileirar come before forcar's, which come before the method check and the
 * stateful handler.
 */
#include "servico_falso.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace Testes {

namespace {

// Serialises compactly; RespostaFalsa::json sets the JSON content type.
RespostaFalsa json(int status, const QJsonObject &objeto)
{
    return RespostaFalsa::json(status, QJsonDocument(objeto).toJson(QJsonDocument::Compact));
}

// Converts to UTC first, so expira_em values carry a Z suffix whatever the machine's time zone is.
QString iso(const QDateTime &quando)
{
    return quando.toUTC().toString(Qt::ISODate);
}

// Fills bytes/4 random 32-bit words and hex-encodes the buffer, giving 2*bytes characters; the
// callers pass 12 and 16, which give 24 and 32 characters from 3 and 4 words.
QString aleatorio(int bytes)
{
    QByteArray dados(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(dados.data()), bytes / 4);
    return QString::fromLatin1(dados.toHex());
}

// Field key -> message for what the service refuses in a registration or an update.
QJsonObject camposInvalidos(const QJsonObject &corpo, bool comIdSistema)
{
    // An empty result means the body is acceptable; each refused field adds one key, so several
    // faults are reported together.
    QJsonObject campos;
    if (corpo.value(QStringLiteral("nome")).toString().trimmed().isEmpty())
        campos.insert(QStringLiteral("nome"), QStringLiteral("obrigatório"));
    const QString email = corpo.value(QStringLiteral("email")).toString();
    const qsizetype arroba = email.indexOf(QLatin1Char('@'));
    if (arroba < 1 || email.indexOf(QLatin1Char('.'), arroba) < 0 || email.contains(QLatin1Char(' ')))
        campos.insert(QStringLiteral("email"), QStringLiteral("endereço inválido"));
    if (corpo.value(QStringLiteral("cidade")).toString().trimmed().isEmpty())
        campos.insert(QStringLiteral("cidade"), QStringLiteral("obrigatório"));
    // An absent or null uf is accepted; anything else must convert to a two-character string, so a
    // number (which toString turns into "") is refused.
    const QJsonValue uf = corpo.value(QStringLiteral("uf"));
    if (!uf.isUndefined() && !uf.isNull() && uf.toString().size() != 2)
        campos.insert(QStringLiteral("uf"), QStringLiteral("sigla inválida"));
    // id_sistema is checked only at registration; an update neither needs nor changes it.
    if (comIdSistema && corpo.value(QStringLiteral("id_sistema")).toString().size() != 12)
        campos.insert(QStringLiteral("id_sistema"), QStringLiteral("inválido"));
    return campos;
}

} // namespace

// Bare paths without a query, because ServidorFalso matches routes, queues and forced answers
// against pedido.caminho, which has the query removed.
QByteArray ServicoFalso::caminhoInstalacoes() { return QByteArrayLiteral("/v1/instalacoes"); }
QByteArray ServicoFalso::caminhoCadastro() { return QByteArrayLiteral("/v1/vantiro/cadastro"); }
QByteArray ServicoFalso::caminhoEmail() { return QByteArrayLiteral("/v1/vantiro/email"); }
QByteArray ServicoFalso::caminhoConfirmar() { return QByteArrayLiteral("/v1/vantiro/email/confirmar"); }
QByteArray ServicoFalso::caminhoReenviar() { return QByteArrayLiteral("/v1/vantiro/email/reenviar"); }
QByteArray ServicoFalso::caminhoLink() { return QByteArrayLiteral("/v1/email/link"); }
QByteArray ServicoFalso::caminhoSenhaSolicitar() { return QByteArrayLiteral("/v1/vantiro/senha/solicitar"); }
QByteArray ServicoFalso::caminhoSenhaConfirmar() { return QByteArrayLiteral("/v1/vantiro/senha/confirmar"); }
QByteArray ServicoFalso::caminhoSenhaConcluir() { return QByteArrayLiteral("/v1/vantiro/senha/concluir"); }

// The metatype registration lets EmailEnviado travel through queued connections and QSignalSpy;
// each route captures this, so the handlers act on this object's state.
ServicoFalso::ServicoFalso(QObject *parent) : ServidorFalso(parent)
{
    qRegisterMetaType<Testes::EmailEnviado>();
    rota(caminhoInstalacoes(), "POST", [this](const PedidoRecebido &p) { return registrar(p); });
    rota(caminhoCadastro(), "PUT", [this](const PedidoRecebido &p) { return atualizar(p); });
    rota(caminhoEmail(), "GET", [this](const PedidoRecebido &p) { return situacao(p); });
    rota(caminhoConfirmar(), "POST", [this](const PedidoRecebido &p) { return confirmar(p); });
    rota(caminhoReenviar(), "POST", [this](const PedidoRecebido &p) { return reenviar(p); });
    rota(caminhoLink(), "GET", [this](const PedidoRecebido &p) { return link(p); });
    rota(caminhoSenhaSolicitar(), "POST", [this](const PedidoRecebido &p) { return solicitarSenha(p); });
    rota(caminhoSenhaConfirmar(), "POST", [this](const PedidoRecebido &p) { return confirmarSenha(p); });
    rota(caminhoSenhaConcluir(), "POST", [this](const PedidoRecebido &p) { return concluirSenha(p); });
}

// extras is copied and "erro" is inserted last, so an "erro" key in extras is overwritten by
// codigo.
RespostaFalsa ServicoFalso::erro(int status, const QByteArray &codigo, const QJsonObject &extras)
{
    QJsonObject objeto = extras;
    objeto.insert(QStringLiteral("erro"), QString::fromLatin1(codigo));
    return json(status, objeto);
}

// Status only: no Content-Type and an empty body, which ServidorFalso sends with Content-Length 0.
RespostaFalsa ServicoFalso::semCorpo(int status)
{
    RespostaFalsa r;
    r.status = status;
    return r;
}

// Read by rota's wrapper on every call, before the method check, so the forced answer is given to
// any verb until liberar.
void ServicoFalso::forcar(const QByteArray &caminho, const RespostaFalsa &resposta)
{
    forcadas_.insert(caminho, resposta);
}

void ServicoFalso::liberar(const QByteArray &caminho)
{
    forcadas_.remove(caminho);
}

// Inserts or replaces by token; idSistema is not checked for duplicates here, unlike in registrar.
void ServicoFalso::adotar(const Instalacao &instalacao)
{
    porToken_.insert(instalacao.token, instalacao);
}

// Ordered by token, since porToken_ is a QMap.
QList<ServicoFalso::Instalacao> ServicoFalso::instalacoes() const
{
    return porToken_.values();
}

std::optional<ServicoFalso::Instalacao> ServicoFalso::instalacao(const QString &token) const
{
    const auto it = porToken_.constFind(token);
    if (it == porToken_.cend())
        return std::nullopt;
    return *it;
}

EmailEnviado ServicoFalso::ultimoEmail() const
{
    return emails_.isEmpty() ? EmailEnviado() : emails_.last();
}

// Only the chave query item matters. An expired link returns false but leaves the pending
// confirmation in place; a valid one is completed through concluir, exactly as a correct code is.
bool ServicoFalso::abrirLink(const QString &endereco)
{
    const QString chave = QUrlQuery(QUrl(endereco)).queryItemValue(QStringLiteral("chave"));
    if (chave.isEmpty())
        return false;
    for (Instalacao &i : porToken_) {
        if (i.pendente && i.pendente->chaveLink == chave) {
            if (i.pendente->expiraEm < QDateTime::currentDateTimeUtc())
                return false;
            concluir(i);
            return true;
        }
    }
    return false;
}

// Dates are set a minute in the past, so the strict comparisons in confirmar, abrirLink,
// confirmarSenha and concluirSenha, and situacao's test against now, all treat them as expired
// without deleting any state.
void ServicoFalso::vencerPendentes()
{
    const QDateTime antes = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (Instalacao &i : porToken_) {
        if (i.pendente)
            i.pendente->expiraEm = antes;
        if (i.redefinicao) {
            i.redefinicao->expiraEm = antes;
            i.redefinicao->autorizacaoExpiraEm = antes;
        }
    }
}

// Authentication comes first, so a request that has both a bad token and a bad body gets 401, not
// 400.
ServicoFalso::Instalacao *ServicoFalso::autenticarComCorpo(const PedidoRecebido &pedido, QJsonObject *corpo,
                                                          RespostaFalsa *recusa)
{
    Instalacao *eu = autenticar(pedido, recusa);
    if (!eu)
        return nullptr;
    bool ok = false;
    *corpo = corpoDe(pedido, &ok);
    if (!ok) {
        *recusa = erro(400, "corpo_invalido");
        return nullptr;
    }
    return eu;
}

// The "Bearer " prefix is case-sensitive and its 7 characters are stripped. The token must be
// known and its instalacaoId must equal X-Instalacao byte for byte. The returned pointer points
// into porToken_ and stays usable only until the map changes.
ServicoFalso::Instalacao *ServicoFalso::autenticar(const PedidoRecebido &pedido, RespostaFalsa *recusa)
{
    const QByteArray autorizacao = pedido.cabecalho("Authorization");
    if (!autorizacao.startsWith("Bearer ")) {
        *recusa = erro(401, "token_ausente");
        return nullptr;
    }
    const auto it = porToken_.find(QString::fromUtf8(autorizacao.mid(7)));
    if (it == porToken_.end() || it->instalacaoId.toLatin1() != pedido.cabecalho("X-Instalacao")) {
        *recusa = erro(401, "token_invalido");
        return nullptr;
    }
    return &*it;
}

// Appended before the signal is emitted, so a slot already sees the message in emails() and
// ultimoEmail().
void ServicoFalso::enviarEmail(const QString &motivo, const QString &para, const QString &codigo, const QString &link)
{
    const EmailEnviado email{motivo, para, codigo, link};
    emails_ << email;
    Q_EMIT emailEnviado(email);
}

QString ServicoFalso::mascarar(const QString &email)
{
    const qsizetype arroba = email.indexOf(QLatin1Char('@'));
    if (arroba < 1)
        return QStringLiteral("***");
    return email.left(1) + QStringLiteral("***") + email.mid(arroba);
}

// A value in 0..999999 padded to six digits, so 42 becomes "000042".
QString ServicoFalso::novoCodigo()
{
    return QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

// ok needs both a JSON object and a Content-Type that starts (case-sensitively) with
// application/json; the object is returned even when ok is false.
QJsonObject ServicoFalso::corpoDe(const PedidoRecebido &pedido, bool *ok)
{
    const QJsonDocument documento = QJsonDocument::fromJson(pedido.corpo);
    *ok = documento.isObject() && pedido.cabecalho("Content-Type").startsWith("application/json");
    return documento.object();
}

// The forced-answer lookup happens when a request arrives, so a forcar made after construction
// takes effect at once; the method comparison is exact, so "post" gets 405.
void ServicoFalso::rota(const QByteArray &caminho, const QByteArray &metodo, Tratador tratador)
{
    tratar(caminho, [this, caminho, metodo, tratador = std::move(tratador)](const PedidoRecebido &pedido) {
        const auto forcada = forcadas_.constFind(caminho);
        if (forcada != forcadas_.cend())
            return *forcada;
        if (pedido.metodo != metodo)
            return erro(405, "metodo_nao_permitido");
        return tratador(pedido);
    });
}

// Checks run in a fixed order, and the first failure answers: the body, then a UUID in
// X-Instalacao, then the fields, then the terms version, then a duplicate id_sistema.
RespostaFalsa ServicoFalso::registrar(const PedidoRecebido &pedido)
{
    bool ok = false;
    const QJsonObject corpo = corpoDe(pedido, &ok);
    if (!ok)
        return erro(400, "corpo_invalido");
    const QString instalacaoId = QString::fromLatin1(pedido.cabecalho("X-Instalacao"));
    if (QUuid::fromString(instalacaoId).isNull())
        return erro(400, "instalacao_invalida");
    const QJsonObject campos = camposInvalidos(corpo, true);
    if (!campos.isEmpty())
        return erro(422, "cadastro_invalido", {{QStringLiteral("campos"), campos}});
    const QJsonObject aceite = corpo.value(QStringLiteral("aceite_termos")).toObject();
    if (aceite.value(QStringLiteral("versao")).toString().isEmpty())
        return erro(422, "aceite_ausente");

    // A repeated id_sistema gives 409 either way; the code says whether the same installation
    // (already activated) or another one (conflict) holds it.
    const QString idSistema = corpo.value(QStringLiteral("id_sistema")).toString();
    for (const Instalacao &i : std::as_const(porToken_)) {
        if (i.idSistema == idSistema)
            return erro(409, i.instalacaoId == instalacaoId ? "id_sistema_ja_ativado" : "id_sistema_conflitante");
    }

    Instalacao nova;
    nova.token = QStringLiteral("tk_") + aleatorio(16);
    nova.instalacaoId = instalacaoId;
    nova.idSistema = idSistema;
    // Tenants are numbered 1001, 1002, … in order of registration and are never reused.
    nova.tenant = proximoTenant_++;
    nova.nome = corpo.value(QStringLiteral("nome")).toString();
    nova.email = corpo.value(QStringLiteral("email")).toString();
    nova.cidade = corpo.value(QStringLiteral("cidade")).toString();
    nova.uf = corpo.value(QStringLiteral("uf")).toString();
    nova.aceiteTermos = aceite;
    // With confirmarNoCadastro set, no confirmation starts and no message is mailed.
    nova.emailConfirmado = confirmarNoCadastro;
    // The reference points at the stored copy, so the confirmation started next is kept in the map
    // rather than in the local nova.
    Instalacao &guardada = *porToken_.insert(nova.token, nova);
    if (!guardada.emailConfirmado)
        comecarConfirmacao(guardada, guardada.email, false);

    QJsonObject resposta{
        {QStringLiteral("token"), guardada.token},
        {QStringLiteral("tenant_id"), guardada.tenant},
        {QStringLiteral("email_confirmado"), guardada.emailConfirmado},
        {QStringLiteral("email_mascarado"), mascarar(guardada.email)},
    };
    if (registrarAceite)
        resposta.insert(QStringLiteral("aceite_termos"), QStringLiteral("registrado"));
    return json(201, resposta);
}

// Fields are replaced wholesale from the body; a missing uf becomes empty, because camposInvalidos
// allows an absent uf.
RespostaFalsa ServicoFalso::atualizar(const PedidoRecebido &pedido)
{
    RespostaFalsa recusa;
    QJsonObject corpo;
    Instalacao *eu = autenticarComCorpo(pedido, &corpo, &recusa);
    if (!eu)
        return recusa;
    const QJsonObject campos = camposInvalidos(corpo, false);
    if (!campos.isEmpty())
        return erro(422, "cadastro_invalido", {{QStringLiteral("campos"), campos}});

    eu->nome = corpo.value(QStringLiteral("nome")).toString();
    eu->cidade = corpo.value(QStringLiteral("cidade")).toString();
    eu->uf = corpo.value(QStringLiteral("uf")).toString();
    QJsonObject resposta{{QStringLiteral("ok"), true}};
    const QString email = corpo.value(QStringLiteral("email")).toString();
    // The new address is compared case-insensitively with the one being confirmed, or else with
    // the current one, so repeating the pending address neither restarts nor resends anything.
    const QString emAndamento = eu->pendente ? eu->pendente->email : eu->email;
    if (email.compare(emAndamento, Qt::CaseInsensitive) != 0) {
        // A confirmed address stays valid until the new one is confirmed.
        const bool troca = eu->emailConfirmado;
        if (!troca)
            eu->email = email;
        comecarConfirmacao(*eu, email, troca);
        resposta.insert(QStringLiteral("email_troca_pendente"),
                        QJsonObject{{QStringLiteral("email_mascarado"), mascarar(email)},
                                    {QStringLiteral("expira_em"), iso(eu->pendente->expiraEm)}});
    } else if (!eu->pendente) {
        // Same address with nothing pending: the body's spelling is stored, which may differ only
        // in case.
        eu->email = email;
    }
    return json(200, resposta);
}

// Read-only: an expired confirmation is reported as null here but stays stored, so confirmar still
// answers 410 for it.
RespostaFalsa ServicoFalso::situacao(const PedidoRecebido &pedido)
{
    RespostaFalsa recusa;
    const Instalacao *eu = autenticar(pedido, &recusa);
    if (!eu)
        return recusa;
    QJsonValue pendente = QJsonValue::Null;
    // An out-of-date link is no longer a confirmation in progress.
    if (eu->pendente && eu->pendente->expiraEm > QDateTime::currentDateTimeUtc()) {
        pendente = QJsonObject{{QStringLiteral("email_mascarado"), mascarar(eu->pendente->email)},
                               {QStringLiteral("expira_em"), iso(eu->pendente->expiraEm)}};
    }
    return json(200, QJsonObject{{QStringLiteral("email_confirmado"), eu->emailConfirmado},
                                 {QStringLiteral("email_mascarado"), mascarar(eu->email)},
                                 {QStringLiteral("pendente"), pendente}});
}

// Checks run in order: nothing pending (409), expired (410), attempts used up (429), wrong code
// (422). With tentativasPorCodigo = 5, five wrong codes leave 0 attempts, and the sixth call gets
// 429 even with the right code.
RespostaFalsa ServicoFalso::confirmar(const PedidoRecebido &pedido)
{
    RespostaFalsa recusa;
    QJsonObject corpo;
    Instalacao *eu = autenticarComCorpo(pedido, &corpo, &recusa);
    if (!eu)
        return recusa;
    if (!eu->pendente)
        return erro(409, "nada_a_confirmar");
    Pendente &p = *eu->pendente;
    if (p.expiraEm < QDateTime::currentDateTimeUtc())
        return erro(410, "codigo_expirado");
    if (p.tentativas <= 0)
        return erro(429, "codigo_esgotado");
    if (corpo.value(QStringLiteral("codigo")).toString() != p.codigo) {
        --p.tentativas;
        return erro(422, "codigo_errado", {{QStringLiteral("tentativas_restantes"), p.tentativas}});
    }
    concluir(*eu);
    return json(200, QJsonObject{{QStringLiteral("email_confirmado"), true},
                                 {QStringLiteral("email_mascarado"), mascarar(eu->email)}});
}

// Gives 409 only when nothing is pending and the address is confirmed; an unconfirmed installation
// with no pending confirmation gets a new one.
RespostaFalsa ServicoFalso::reenviar(const PedidoRecebido &pedido)
{
    RespostaFalsa recusa;
    Instalacao *eu = autenticar(pedido, &recusa);
    if (!eu)
        return recusa;
    if (!eu->pendente && eu->emailConfirmado)
        return erro(409, "nada_a_confirmar");
    // The limit is checked before falharEmail, and the counter grows only on success, so failed
    // sends do not use up resends. With limiteReenvios = 3 the fourth resend gets 429. Only
    // concluir resets the count.
    if (eu->reenvios >= limiteReenvios) {
        const QDateTime depois = QDateTime::currentDateTimeUtc().addMSecs(esperaReenviosMs);
        return erro(429, "muitos_reenvios", {{QStringLiteral("tentar_depois_em"), iso(depois)}});
    }
    if (falharEmail)
        return erro(502, "email_falhou");
    // Each resend makes a new code, a new link key and a full set of attempts, so the older
    // message stops working.
    ++eu->reenvios;
    // Without a confirmation in progress (a known installation never mailed) one starts now.
    if (eu->pendente)
        comecarConfirmacao(*eu, eu->pendente->email, eu->pendente->troca);
    else
        comecarConfirmacao(*eu, eu->email, false);
    return json(200, QJsonObject{{QStringLiteral("email_mascarado"), mascarar(eu->pendente->email)}});
}

// Rebuilds the full URL from this server's origin and the raw target, so abrirLink can read the
// chave query; an unknown, missing or expired key gets the same 410 page.
RespostaFalsa ServicoFalso::link(const PedidoRecebido &pedido)
{
    const QString endereco = origem().toString() + QString::fromLatin1(pedido.alvo);
    if (abrirLink(endereco))
        return RespostaFalsa::html(200, "<html><body><h1>E-mail confirmado!</h1>"
                                        "<p>Pode voltar ao Tarvela.</p></body></html>");
    return RespostaFalsa::html(410, "<html><body><h1>Este link venceu ou não vale mais.</h1></body></html>");
}

// Has no rate limit; each call mails eu->email, which during a change of address is still the old
// confirmed one.
RespostaFalsa ServicoFalso::solicitarSenha(const PedidoRecebido &pedido)
{
    RespostaFalsa recusa;
    Instalacao *eu = autenticar(pedido, &recusa);
    if (!eu)
        return recusa;
    if (redefinirSoComEmailConfirmado && !eu->emailConfirmado) {
        return erro(409, "email_nao_confirmado",
                    {{QStringLiteral("mensagem"), QStringLiteral("O e-mail do cadastro ainda não foi confirmado. "
                                                                 "Confirme-o no Meu cadastro e tente de novo.")}});
    }
    // A new code replaces the old one and any authorisation it had bought.
    Redefinicao r;
    r.codigo = novoCodigo();
    r.tentativas = tentativasPorCodigoDeSenha;
    r.expiraEm = QDateTime::currentDateTimeUtc().addMSecs(validadeSenhaMs);
    eu->redefinicao = r;
    enviarEmail(QStringLiteral("senha"), eu->email, r.codigo, QString());
    return json(200, QJsonObject{{QStringLiteral("email_mascarado"), mascarar(eu->email)}});
}

// "No code" covers both a reset never requested and a code already spent, since a spent code is
// cleared but the redefinicao is kept for its authorisation.
RespostaFalsa ServicoFalso::confirmarSenha(const PedidoRecebido &pedido)
{
    RespostaFalsa recusa;
    QJsonObject corpo;
    Instalacao *eu = autenticarComCorpo(pedido, &corpo, &recusa);
    if (!eu)
        return recusa;
    if (!eu->redefinicao || eu->redefinicao->codigo.isEmpty()) {
        return erro(404, "sem_codigo",
                    {{QStringLiteral("mensagem"),
                      QStringLiteral("Não há código pedido (ou ele já foi usado). Peça um código novo.")}});
    }
    Redefinicao &r = *eu->redefinicao;
    // An expired code drops the whole reset, so a repeated try gets 404, not 410 again.
    if (r.expiraEm < QDateTime::currentDateTimeUtc()) {
        eu->redefinicao.reset();
        return erro(410, "codigo_expirado",
                    {{QStringLiteral("mensagem"), QStringLiteral("O código venceu. Peça um código novo.")}});
    }
    if (corpo.value(QStringLiteral("codigo")).toString() != r.codigo) {
        // Each wrong code costs one attempt. With 5 attempts the first four wrong codes answer 422
        // with 4, 3, 2 and 1 remaining; the fifth drops the reset and answers 429.
        if (--r.tentativas <= 0) {
            eu->redefinicao.reset();
            return erro(429, "tentativas_esgotadas",
                        {{QStringLiteral("mensagem"),
                          QStringLiteral("O código foi digitado errado 5 vezes. Peça um código novo.")}});
        }
        return erro(422, "codigo_errado",
                    {{QStringLiteral("tentativas_restantes"), r.tentativas},
                     {QStringLiteral("mensagem"),
                      QStringLiteral("Código errado. Restam %1 tentativa(s).").arg(r.tentativas)}});
    }
    // The code buys one authorisation and is spent.
    r.codigo.clear();
    // The authorisation gets its own expiry, counted from now, independent of the code's.
    r.autorizacao = QStringLiteral("az_") + aleatorio(16);
    r.autorizacaoExpiraEm = QDateTime::currentDateTimeUtc().addMSecs(validadeSenhaMs);
    return json(200, QJsonObject{{QStringLiteral("autorizacao"), r.autorizacao},
                                 {QStringLiteral("expira_em"), iso(r.autorizacaoExpiraEm)}});
}

// Succeeds only with the exact, unexpired authorisation that confirmarSenha issued; success drops
// the reset, so the authorisation works once, and counts the reset in senhasRedefinidas for the
// tests.
RespostaFalsa ServicoFalso::concluirSenha(const PedidoRecebido &pedido)
{
    RespostaFalsa recusa;
    QJsonObject corpo;
    Instalacao *eu = autenticarComCorpo(pedido, &corpo, &recusa);
    if (!eu)
        return recusa;
    const QString autorizacao = corpo.value(QStringLiteral("autorizacao")).toString();
    if (!eu->redefinicao || eu->redefinicao->autorizacao.isEmpty() || autorizacao != eu->redefinicao->autorizacao
        || eu->redefinicao->autorizacaoExpiraEm < QDateTime::currentDateTimeUtc())
        return erro(401, "autorizacao_invalida");
    eu->redefinicao.reset();
    ++eu->senhasRedefinidas;
    return json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

// Replaces any previous pending confirmation outright, so its code and link key stop matching.
// reenvios is left as it is, and the link points at this server's own link route.
void ServicoFalso::comecarConfirmacao(Instalacao &instalacao, const QString &email, bool troca)
{
    Pendente p;
    p.email = email;
    p.codigo = novoCodigo();
    p.chaveLink = aleatorio(12);
    p.tentativas = tentativasPorCodigo;
    p.expiraEm = QDateTime::currentDateTimeUtc().addMSecs(validadeMs);
    p.troca = troca;
    instalacao.pendente = p;
    QUrl link = origem();
    link.setPath(QString::fromLatin1(caminhoLink()));
    link.setQuery(QStringLiteral("chave=") + p.chaveLink);
    enviarEmail(QStringLiteral("confirmacao"), email, p.codigo, link.toString());
}

// Callers check pendente first, since it is dereferenced. The pending address becomes the current,
// confirmed one, and the resend count restarts, so a later change of address gets a fresh
// allowance.
void ServicoFalso::concluir(Instalacao &instalacao)
{
    instalacao.email = instalacao.pendente->email;
    instalacao.emailConfirmado = true;
    instalacao.pendente.reset();
    instalacao.reenvios = 0;
}

} // namespace Testes

/*
 * Turns a bureau HTTP answer into a Resultado. On status 200, with a result object found somewhere
 * in the JSON, it fills the header fields and one Quadro per known section; otherwise it sets only
 * a user-facing message. interpretar parses once, passes the document to acharResultado, then to
 * either preencherResultado or mensagemDeFalha. Each section's detail array becomes at most
 * kMaxLinhas text lines, which linhaDe builds from the kDatas and kTextos label tables. On
 * failure, a plain-language explanation matched from the bureau's raw message is preferred, and
 * the raw text is kept beside it.
 */
#include "spc_consulta.h"
#include "spc_interno.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace ConsultaCredito {

namespace {

// One known result section: its JSON key, the title shown, and whether its entries count as
// restrictions; in the table only the consultations section is not restrictive.
struct Secao {
    const char *chave;
    const char *titulo;
    bool restritiva;
};

// The order of this table is the order of r.quadros and so of the report; a section missing from
// the answer is skipped rather than shown empty.
const Secao kSecoes[] = {
    {"spc", "Registros no SPC (dívidas em atraso)", true},
    {"pendenciaFinanceira", "Pendências financeiras (outras fontes)", true},
    {"restricaoFinanceira", "Restrições de instituições financeiras", true},
    {"protesto", "Protestos em cartório", true},
    {"acao", "Ações judiciais", true},
    {"informacaoPoderJudiciario", "Informações do Poder Judiciário", true},
    {"ccf", "Cheques sem fundo (CCF do Banco Central)", true},
    {"chequeLojista", "Cheques devolvidos a lojistas", true},
    {"chequeSemFundoVarejo", "Cheques sem fundo no varejo", true},
    {"chequeSemFundoAchei", "Cheques sem fundo (antes do CCF)", true},
    {"chequeSemFundoAcheiCcf", "Cheques sem fundo (base CCF)", true},
    {"contraOrdem", "Cheques sustados", true},
    {"contumacia", "Cheques sustados repetidamente", true},
    {"participacaoFalencia", "Participação em empresas falidas", true},
    {"alertaDocumento", "Alertas de documento (perda, roubo, fraude)", true},
    {"consultaRealizada", "Consultas feitas por outras empresas", false},
};

struct Rotulo {
    const char *chave;
    const char *texto;
};

// Date keys read from each detail entry; each one present prints as its label followed by the date
// in dd/MM/yyyy form.
const Rotulo kDatas[] = {
    {"dataInclusao", "incluído em"}, {"dataOcorrencia", "em"},        {"dataVencimento", "venceu em"},
    {"dataProtesto", "protestado em"}, {"dataAcao", "em"},            {"dataConsulta", "consultado em"},
    {"dataUltimoCheque", "último em"},
};

// Text keys with their prefixes; an empty prefix prints the value alone, and the repeat check in
// linhaDe skips a value already present as a whole part.
const Rotulo kTextos[] = {
    {"nomeAssociado", ""},     {"requerenteCredor", "credor: "}, {"nomeAutor", "autor: "},
    {"tipoAcao", ""},          {"vara", ""},                     {"motivo", "motivo: "},
    {"alinea", "alínea: "},    {"compradorFiadorAvalista", "como "}, {"origem", "origem: "},
    {"nomeEntidadeOrigem", ""}, {"nomeEntidade", ""},
};

// Limits the lines listed per section; the section's count is kept in full regardless.
const int kMaxLinhas = 30;

// The tables hold accented UTF-8 text, so they are decoded with fromUtf8 rather than fromLatin1.
QString u(const char *texto)
{
    return QString::fromUtf8(texto);
}

// A JSON number as a whole number, fraction cut off, kept inside the 64-bit range.
qint64 inteiro(const QJsonValue &v)
{
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

// Same reading, then clamped to 32 bits: 3e9 gives 2147483647.
qint32 inteiro32(const QJsonValue &v)
{
    const qint64 n = inteiro(v);
    if (n > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (n < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(n);
}

// Strings are trimmed and numbers printed with no decimals, so 12345.0 gives "12345". Objects are
// searched for the first nonempty value among descricao, descricaoSituacao, nome and numero,
// recursively. Arrays, booleans and null give empty text.
QString textoDe(const QJsonValue &v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (const char *chave : {"descricao", "descricaoSituacao", "nome", "numero"}) {
            const QString k = QString::fromLatin1(chave);
            if (o.contains(k)) {
                const QString t = textoDe(o.value(k));
                if (!t.isEmpty())
                    return t;
            }
        }
    }
    return QString();
}

// A number is taken as milliseconds since the epoch. Any other value is read as text whose first
// ten characters are tried as yyyy-MM-dd; when that fails the raw text is returned, which is empty
// for non-strings.
QString dataDe(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double ms = v.toDouble();
        // Beyond what a date can hold: treat as no date.
        if (!std::isfinite(ms) || std::fabs(ms) > 8.64e18)
            return QString();
        const QDateTime quando = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
        return quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    const QString texto = v.toString();
    const QDate data = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : texto;
}

// Returns the object itself when it has both protocolo and consumidor. Otherwise it walks the
// child objects in key order: a child named resultado is returned as it is, and any other child is
// searched recursively, with the first hit winning. Arrays are not entered. An empty object means
// nothing was found, which interpretar treats as a failure.
QJsonObject acharResultado(const QJsonObject &o)
{
    if (o.contains(QLatin1String("protocolo")) && o.contains(QLatin1String("consumidor")))
        return o;
    // QJsonObject iterates its members in ascending key order.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (!it.value().isObject())
            continue;
        if (it.key() == QLatin1String("resultado"))
            return it.value().toObject();
        const QJsonObject achado = acharResultado(it.value().toObject());
        if (!achado.isEmpty())
            return achado;
    }
    return QJsonObject();
}

// Tries the listed keys in order on the object, then recurses into every member in key order,
// arrays included; the first nonempty trimmed string wins. A document that is not an object
// reaches here as an empty object and yields nothing.
QString acharMensagem(const QJsonValue &v)
{
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (const char *chave : {"mensagem", "message", "descricao", "erro", "error", "detail", "faultstring"}) {
            const QJsonValue m = o.value(QString::fromLatin1(chave));
            if (m.isString() && !m.toString().trimmed().isEmpty())
                return m.toString().trimmed();
        }
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            const QString achado = acharMensagem(it.value());
            if (!achado.isEmpty())
                return achado;
        }
        return QString();
    }
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (const QJsonValue &e : a) {
            const QString achado = acharMensagem(e);
            if (!achado.isEmpty())
                return achado;
        }
    }
    return QString();
}

// Appends the state code: an object whose name text is "Recife" and whose estado.siglaUf is "PE"
// gives "Recife/PE". Without usable text for the name, nothing is returned, even when a state is
// present.
QString lugarDoAssociado(const QJsonValue &v)
{
    QString texto = textoDe(v);
    if (texto.isEmpty())
        return texto;
    const QJsonValue uf = v.toObject().value(QLatin1String("estado")).toObject().value(QLatin1String("siglaUf"));
    if (uf.isString() && !uf.toString().isEmpty())
        texto += QLatin1Char('/') + uf.toString();
    return texto;
}

// Builds the parts in a fixed order: dates, positive amounts, cheque count, labelled texts,
// associate places, cartório, contract. For example {valor: 150.5, motivo: "X"} gives "R$ 150,50 ·
// motivo: X". An entry with none of these keys gives an empty line, which quadroDe drops.
QString linhaDe(const QJsonObject &o)
{
    QStringList partes;
    for (const Rotulo &r : kDatas) {
        const QString chave = QString::fromLatin1(r.chave);
        if (!o.contains(chave))
            continue;
        const QString data = dataDe(o.value(chave));
        if (!data.isEmpty())
            partes << QStringLiteral("%1 %2").arg(u(r.texto), data);
    }
    for (const char *chave : {"valor", "valorAcao"}) {
        const QJsonValue v = o.value(QString::fromLatin1(chave));
        if (v.isDouble() && v.toDouble() > 0)
            partes << Interno::dinheiro(v.toDouble());
    }
    const QJsonValue quantidade = o.value(QLatin1String("quantidade"));
    if (quantidade.isDouble())
        partes << QStringLiteral("%1 cheque(s)").arg(inteiro(quantidade));
    for (const Rotulo &r : kTextos) {
        const QString texto = textoDe(o.value(QString::fromLatin1(r.chave)));
        // The same entity often comes under two keys; a bare repeat adds nothing.
        if (!texto.isEmpty() && !partes.contains(texto))
            partes << u(r.texto) + texto;
    }
    for (const char *chave : {"cidadeAssociado", "origemAssociado"}) {
        const QString lugar = lugarDoAssociado(o.value(QString::fromLatin1(chave)));
        if (!lugar.isEmpty())
            partes << lugar;
    }
    const QJsonValue cartorio = o.value(QLatin1String("cartorio"));
    if (cartorio.isObject()) {
        QString parte = QStringLiteral("cartório ") + textoDe(cartorio.toObject().value(QLatin1String("nome")));
        const QString cidade = textoDe(cartorio.toObject().value(QLatin1String("cidade")));
        if (!cidade.isEmpty())
            parte += QStringLiteral(" (") + cidade + QLatin1Char(')');
        partes << parte;
    }
    if (o.contains(QLatin1String("contrato"))) {
        const QString contrato = textoDe(o.value(QLatin1String("contrato")));
        if (!contrato.isEmpty())
            partes << QStringLiteral("contrato ") + contrato;
    }
    return partes.join(QStringLiteral(" · "));
}

// The count and total come from resumo; when the count there is 0 or missing, the size of the
// detail array is used. The detail array is the array member whose key starts with "detalhe", and
// the last one in key order wins. Example: 45 entries give at most 30 lines plus "... e mais 15".
Quadro quadroDe(const Secao &secao, const QJsonValue &valor)
{
    Quadro q;
    q.titulo = u(secao.titulo);
    q.restritivo = secao.restritiva;
    const QJsonObject o = valor.toObject();
    const QJsonObject resumo = o.value(QLatin1String("resumo")).toObject();
    q.quantidade = inteiro32(resumo.value(QLatin1String("quantidadeTotal")));
    q.valor = resumo.value(QLatin1String("valorTotal")).toDouble();

    QJsonArray ocorrencias;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("detalhe")) && it.value().isArray())
            ocorrencias = it.value().toArray();
    }
    if (q.quantidade == 0)
        q.quantidade = ocorrencias.size();
    const int ate = qMin<int>(ocorrencias.size(), kMaxLinhas);
    for (int i = 0; i < ate; ++i) {
        const QString linha = linhaDe(ocorrencias.at(i).toObject());
        if (!linha.isEmpty())
            q.linhas << linha;
    }
    if (ocorrencias.size() > kMaxLinhas)
        q.linhas << QStringLiteral("... e mais %1 (o total está no resumo do quadro)").arg(ocorrencias.size() - kMaxLinhas);

    // Only the consultations section gets its period added to the title.
    if (qstrcmp(secao.chave, "consultaRealizada") == 0) {
        const QJsonValue dias = o.value(QLatin1String("quantidadeDiasConsultados"));
        if (dias.isDouble())
            q.titulo += QStringLiteral(" (últimos %1 dias)").arg(inteiro(dias));
    }
    return q;
}

// Sets ok even when fields are missing, and restricao defaults to false. The protocol prefers the
// formatted string, else numero-digito: numero 123456 with digito 7 gives "123456-7". Person data
// comes from consumidorPessoaFisica when present, otherwise from consumidorPessoaJuridica, with
// razaoSocial falling back to nomeComercial. Texts from both baseInoperante and
// mensagemBaseExterna go into basesInoperantes.
void preencherResultado(Resultado &r, const QJsonObject &res)
{
    r.ok = true;
    r.restricao = res.value(QLatin1String("restricao")).toBool(false);

    const QJsonObject protocolo = res.value(QLatin1String("protocolo")).toObject();
    r.protocolo = protocolo.value(QLatin1String("protocoloFormatado")).toString();
    if (r.protocolo.isEmpty() && protocolo.contains(QLatin1String("numero")))
        r.protocolo = QStringLiteral("%1-%2")
                          .arg(inteiro(protocolo.value(QLatin1String("numero"))))
                          .arg(inteiro32(protocolo.value(QLatin1String("digito"))));

    const QJsonValue data = res.value(QLatin1String("data"));
    if (data.isDouble())
        r.data = QDateTime::fromMSecsSinceEpoch(inteiro(data));

    const QJsonObject consumidor = res.value(QLatin1String("consumidor")).toObject();
    if (consumidor.contains(QLatin1String("consumidorPessoaFisica"))) {
        const QJsonObject pf = consumidor.value(QLatin1String("consumidorPessoaFisica")).toObject();
        r.nome = pf.value(QLatin1String("nome")).toString();
        r.documento = textoDe(pf.value(QLatin1String("cpf")));
        r.situacao = textoDe(pf.value(QLatin1String("situacaoCpf")));
    } else if (consumidor.contains(QLatin1String("consumidorPessoaJuridica"))) {
        const QJsonObject pj = consumidor.value(QLatin1String("consumidorPessoaJuridica")).toObject();
        r.nome = pj.value(QLatin1String("razaoSocial")).toString();
        if (r.nome.isEmpty())
            r.nome = pj.value(QLatin1String("nomeComercial")).toString();
        r.documento = textoDe(pj.value(QLatin1String("cnpj")));
        r.situacao = textoDe(pj.value(QLatin1String("situacaoCnpj")));
    }

    for (const char *chave : {"baseInoperante", "mensagemBaseExterna"}) {
        const QJsonArray bases = res.value(QString::fromLatin1(chave)).toArray();
        for (const QJsonValue &b : bases) {
            const QString texto = textoDe(b);
            if (!texto.isEmpty())
                r.basesInoperantes << texto;
        }
    }

    for (const Secao &secao : kSecoes) {
        const QString chave = QString::fromLatin1(secao.chave);
        if (res.contains(chave))
            r.quadros << quadroDe(secao, res.value(chave));
    }
}

// Matches lowercase fragments in a fixed order and the first match wins, so a blocked operator
// beats a wrong password. Accented and unaccented spellings are both checked. Returns empty when
// nothing matches, and the caller then uses the raw text alone.
QString textoAmigavel(const QString &bruta)
{
    const QString m = bruta.toLower();
    auto tem = [&m](const char *trecho) { return m.contains(QString::fromUtf8(trecho)); };
    if (tem("bloquead"))
        return u("O operador está BLOQUEADO no SPC. Em geral é por tentativas com a senha errada (por exemplo, a senha "
                 "do site no lugar da senha de WebService). Peça à CDL para desbloquear o operador e, se ainda não tem, "
                 "para criar a senha de WebService. Não tente de novo antes disso.");
    if (tem("senha") && (tem("invalid") || tem("inválid")))
        return u("O código do operador ou a senha de WebService não conferem. Lembre: a senha de WebService é diferente "
                 "da senha do site do SPC (peça à CDL, se ainda não tem).");
    if (tem("nao possui acesso ao produto") || tem("não possui acesso ao produto") || tem("produto invalido")
        || tem("produto inválido"))
        return u("Este operador não tem acesso ao produto configurado. Confira o código do produto com a CDL (")
            + programa().ondeConfigurar + QLatin1Char(')') + QLatin1Char('.');
    if (tem("dispositivo"))
        return u("Este operador não tem acesso pelo WebService. Peça à CDL para liberar o acesso por WebService.");
    if (tem("nao possui acesso ao sistema") || tem("não possui acesso ao sistema") || tem("nao existe")
        || tem("não existe"))
        return u("O operador não tem acesso ao SPC ou não existe neste ambiente. Confira o código e o ambiente (teste "
                 "ou produção) nas Configurações; o operador de teste é diferente do de produção.");
    return QString();
}

// The raw message comes from the JSON, or from the body's first text line when the body was not
// JSON. Status 0 overrides everything. 401 and 403 give the friendly text or a fixed
// access-refused text. Other statuses fall back from friendly text, to raw text with the code, to
// a generic text that says the bureau is down for 500 and above. A 200 with no result ends as "não
// respondeu como esperado (código 200)".
QString mensagemDeFalha(int status, const QJsonDocument &doc, const QByteArray &bytes, bool json)
{
    QString bruta = acharMensagem(doc.object());
    if (bruta.isEmpty() && !json)
        bruta = Interno::mensagemEmTextoPuro(status, bytes);

    QString composta;
    const QString amigavel = bruta.isEmpty() ? QString() : textoAmigavel(bruta);
    if (!amigavel.isEmpty())
        composta = amigavel + QStringLiteral("\n\n(O SPC respondeu: \"") + bruta.trimmed() + QStringLiteral("\")");

    if (status == 0)
        return QStringLiteral("Sem conexão com o SPC. Confira a internet e tente de novo.");
    if (status == 401 || status == 403) {
        if (!composta.isEmpty())
            return composta;
        return QStringLiteral("O SPC recusou o acesso (código %1): o código do operador ou a senha de WebService não "
                              "conferem, ou o operador não tem acesso por WebService. A senha de WebService é "
                              "diferente da senha do site; peça à CDL, se ainda não tem.")
            .arg(status);
    }
    if (!composta.isEmpty())
        return composta;
    if (!bruta.isEmpty())
        return QStringLiteral("O SPC respondeu: %1 (código %2).").arg(bruta, QString::number(status));
    if (status < 500)
        return QStringLiteral("O SPC não respondeu como esperado (código %1).").arg(status);
    return QStringLiteral("O SPC está fora do ar ou com problema (código %1). Tente de novo em alguns minutos.")
        .arg(status);
}

} // namespace

namespace Interno {

// Besides the status check, it rejects bodies that start with "<" as markup and bodies over 500
// bytes after trimming; a 401 whose body is "Bad credentials\nmore" gives "Bad credentials".
QString mensagemEmTextoPuro(int status, const QByteArray &bytes)
{
    if (status < 400)
        return QString();
    const QByteArray texto = bytes.trimmed();
    if (texto.isEmpty() || texto.startsWith('<') || texto.size() > 500)
        return QString();
    return QString::fromUtf8(texto).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace Interno

// A parse error leaves doc empty, so no result is found and the answer is handled as a failure;
// json only decides whether the plain-text reading is tried. A result object that comes with a
// status other than 200 is ignored.
Resultado interpretar(int status, const QByteArray &bytes)
{
    Resultado r;
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &erro);
    const bool json = erro.error == QJsonParseError::NoError;
    const QJsonObject resultado = acharResultado(doc.object());
    if (status == 200 && !resultado.isEmpty()) {
        preencherResultado(r, resultado);
        return r;
    }
    r.mensagem = mensagemDeFalha(status, doc, bytes, json);
    return r;
}

} // namespace ConsultaCredito

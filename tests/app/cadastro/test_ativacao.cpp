// The installation's identity, the registration record, and the registration and profile update
// against the fake maker's service on 127.0.0.1.
#include "cadastro/api_http.h"
#include "cadastro_no_servico.h"
#include "cadastro/ativacao.h"
#include "cadastro/ativacao_regras.h"
#include "base/cfg_app.h"
#include "arquivo/db_local.h"
#include "base/enderecos.h"
#include "mensagens_log.h"
#include "pasta_programa.h"
#include "servico_falso.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

#include <memory>

using Ativacao::Cadastro;
using Ativacao::ErrosDeCampo;
using Testes::PedidoRecebido;
using Testes::RespostaFalsa;
using Testes::ServicoFalso;

// Registers both types with the meta-type system so that `QTest::addColumn<RespostaFalsa>` and
// `QTest::addColumn<ErrosDeCampo>` can carry them as data-driven columns and `QFETCH` can read
// them back.
Q_DECLARE_METATYPE(Testes::RespostaFalsa)
Q_DECLARE_METATYPE(Ativacao::ErrosDeCampo)

namespace {

// Builds a `Cadastro` by aggregate initialisation in the order nome, email, cidade, uf. `uf`
// defaults to a null string so rows can leave it out. Callers pass untrimmed text on purpose, to
// check the trimming done by the code under test.
Cadastro cadastro(const QString &nome, const QString &email, const QString &cidade, const QString &uf = QString())
{
    return Cadastro{nome, email, cidade, uf};
}

// A complete record with a two-letter uf. `faltaParaCadastrar` reports no errors for it, so tests
// use it wherever the record's content does not matter.
const Cadastro kMaria = cadastro(QStringLiteral("Maria Souza"), QStringLiteral("maria@exemplo.com.br"),
                                 QStringLiteral("Lages"), QStringLiteral("SC"));

// Collects what the `ativar` callback reported. `chamadas` counts invocations, so tests can prove
// the callback fired exactly once and not before control returned to the event loop.
struct Ativacao_ {
    int chamadas = 0;
    bool ok = false;
    QString mensagem;
    ErrosDeCampo campos;
};

// The four config keys a successful registration writes. Failure paths check that each of them is
// still absent afterwards.
const QStringList kChavesDoCadastroFeito{"token_api", "ativado_em", "tenant_id", "email_confirmado"};

// Reads a config value with "<ausente>" as the fallback. This lets tests tell a missing key from
// one stored as an empty string. For example, `tenant_id` is stored as "" after a success without
// a tenant, but is absent after a failure.
QString guardado(const QString &chave)
{
    return CfgApp::valor(chave, QStringLiteral("<ausente>"));
}

// Expected text for refusals that send the user to support. The server's error code goes inside
// the parentheses and the support address from `Enderecos` is appended.
QString mensagemDoSuporte(const QString &codigo)
{
    return QStringLiteral("Esta instalação já foi cadastrada antes (código ") + codigo
        + QStringLiteral("). Fale com o suporte da Brivel: ") + Enderecos::emailSuporte + QStringLiteral(".");
}

// Fixed messages the registration call must produce for a dropped connection, an unavailable
// e-mail check and too many attempts. The profile update uses its own, shorter texts.
const QString kSemConexao = QStringLiteral("Sem conexão com o servidor do Tarvela. Confira a internet e tente de novo.");
const QString kVerificacao =
    QStringLiteral("O servidor não conseguiu conferir o e-mail agora. Tente de novo em alguns minutos.");
const QString kMuitas = QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos e tente de novo.");

} // namespace

// Each test function gets a fresh `ComServico` from `init()`, which is dropped again in
// `cleanup()`. Queued or forced replies and recorded requests therefore never carry over from one
// row to the next.
class TestAtivacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<Testes::ComServico> ambiente_;
    // Raw pointers into `ambiente_`. They are only valid between `init()` and `cleanup()`, because
    // resetting `ambiente_` destroys what they point at.
    ServicoFalso *servico_ = nullptr;
    QNetworkAccessManager *rede_ = nullptr;

    // Starts a registration and returns a shared result. The lambda captures the `shared_ptr` by
    // value, so the result object stays alive for a callback that arrives later from the event
    // loop. Tests then poll `r->chamadas` with `QTRY_COMPARE`.
    std::shared_ptr<Ativacao_> ativar(const Cadastro &c)
    {
        auto r = std::make_shared<Ativacao_>();
        Ativacao::ativar(rede_, c, [r](bool ok, const QString &mensagem, const ErrosDeCampo &campos) {
            ++r->chamadas;
            r->ok = ok;
            r->mensagem = mensagem;
            r->campos = campos;
        });
        return r;
    }

    // Parses the body of the last request the fake service received. A body that is not a JSON
    // object yields an empty `QJsonObject`, so lookups on it return Undefined rather than
    // crashing.
    QJsonObject corpoRecebido() { return QJsonDocument::fromJson(servico_->ultimo().corpo).object(); }

private Q_SLOTS:
    // The fake service must be listening before any test sends to it. If it is not ready, the
    // `QVERIFY` fails here and the pointers below are not refreshed.
    void init()
    {
        ambiente_ = std::make_unique<Testes::ComServico>();
        QVERIFY(ambiente_->pronto());
        servico_ = &ambiente_->servico;
        rede_ = &ambiente_->rede;
    }
    // Destroying the environment stops the fake service and the network manager it owns.
    void cleanup()
    {
        ambiente_.reset();
    }
    // Runs once, after every test function has finished, to remove the data the tests left behind.
    void cleanupTestCase() { Testes::limparDados(); }

    // --- identity ------------------------------------------------------------------------------

    void instalacaoId_data()
    {
        // `gravado`: a null string means nothing is saved before the call. `esperado`: empty means
        // a freshly generated id is expected instead of the stored one.
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("esperado"); // empty: a new one
        QTest::newRow("nada") << QString() << QString();
        QTest::newRow("lixo") << "nao-e-uuid" << QString();
        // The all-zero UUID is treated like garbage and replaced by a new id.
        QTest::newRow("nulo") << "00000000-0000-0000-0000-000000000000" << QString();
        // A stored id is trimmed and lowercased, so " 3F25… \n" comes back as "3f25…". The braced
        // form is accepted and returned as stored, braces included.
        QTest::newRow("maiusculo com brancos")
            << "  3F2504E0-4F89-41D3-9A0C-0305E82C3301 \n" << "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
        QTest::newRow("com chaves") << "{3f2504e0-4f89-41d3-9a0c-0305e82c3301}"
                                    << "{3f2504e0-4f89-41d3-9a0c-0305e82c3301}";
    }
    void instalacaoId()
    {
        QFETCH(QString, gravado);
        QFETCH(QString, esperado);
        // Only a null `gravado` skips the save. That keeps the "nothing stored" case apart from
        // storing a value.
        if (!gravado.isNull())
            CfgApp::salvar(QStringLiteral("instalacao_id"), gravado);
        const QString id = Ativacao::instalacaoId();
        if (esperado.isEmpty()) {
            // A fresh id must be a lowercase, hyphenated version-4 UUID without braces: the third
            // group starts with 4 and the fourth group starts with 8, 9, a or b.
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                        .match(id)
                        .hasMatch());
            // A generated id is persisted under `instalacao_id` immediately.
            QCOMPARE(guardado(QStringLiteral("instalacao_id")), id);
        } else {
            QCOMPARE(id, esperado);
        }
        // A second call must return the same value, whether it came from storage or was just
        // generated.
        QCOMPARE(Ativacao::instalacaoId(), id);
    }

    void idSistema_data()
    {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("esperado"); // empty: a new one
        QTest::newRow("nada") << QString() << QString();
        // Stored ids of 11 or 13 characters are rejected and replaced. Any value that is twelve
        // characters long after trimming is kept as is, even if its characters are not in the
        // alphabet used for new ids.
        QTest::newRow("11") << "ABCDEFGHJKL" << QString();
        QTest::newRow("13") << "ABCDEFGHJKLMN" << QString();
        QTest::newRow("12 quaisquer") << "io01io01io01" << "io01io01io01";
        QTest::newRow("12 com brancos") << "  ABCDEFGHJKLM  " << "ABCDEFGHJKLM";
    }
    void idSistema()
    {
        QFETCH(QString, gravado);
        QFETCH(QString, esperado);
        if (!gravado.isNull())
            CfgApp::salvar(QStringLiteral("id_sistema"), gravado);
        const QString id = Ativacao::idSistema();
        if (esperado.isEmpty()) {
            // A fresh id is exactly 12 characters, each taken from `AtivacaoRegras::letras`, and
            // it is stored under `id_sistema`.
            QCOMPARE(id.size(), 12);
            for (const QChar c : id)
                QVERIFY2(AtivacaoRegras::letras.contains(c), qPrintable(id));
            QCOMPARE(guardado(QStringLiteral("id_sistema")), id);
        } else {
            QCOMPARE(id, esperado);
        }
        // Repeated calls are stable: once stored, the same id is returned.
        QCOMPARE(Ativacao::idSistema(), id);
    }

    // Fresh ids are drawn, not repeated, and use the whole alphabet.
    void idSistemaSorteado()
    {
        // Clearing the stored value to an empty string before each of the 200 draws forces a new
        // id every time. Storing "" counts as nothing stored.
        QSet<QString> ids;
        QSet<QChar> letras;
        for (int i = 0; i < 200; ++i) {
            CfgApp::salvar(QStringLiteral("id_sistema"), QString());
            const QString id = Ativacao::idSistema();
            ids.insert(id);
            for (const QChar c : id)
                letras.insert(c);
        }
        // All 200 draws must be distinct, and together they must use 32 different characters.
        QCOMPARE(ids.size(), 200);
        QCOMPARE(letras.size(), 32);
    }

    // --- the stored record and state -----------------------------------------------------------

    void cadastroGuardado()
    {
        // Before anything is saved, the record comes back with an empty name.
        QCOMPARE(Ativacao::cadastro().nome, QString());
        // `gravarCadastro` trims every field and uppercases uf, so " sc " becomes "SC". The result
        // is persisted under keys such as `cad_uf`.
        Ativacao::gravarCadastro(cadastro(QStringLiteral("  Maria  "), QStringLiteral(" m@x.com "),
                                          QStringLiteral(" Lages "), QStringLiteral(" sc ")));
        const Cadastro c = Ativacao::cadastro();
        QCOMPARE(c.nome, QStringLiteral("Maria"));
        QCOMPARE(c.email, QStringLiteral("m@x.com"));
        QCOMPARE(c.cidade, QStringLiteral("Lages"));
        QCOMPARE(c.uf, QStringLiteral("SC"));
        QCOMPARE(guardado(QStringLiteral("cad_uf")), QStringLiteral("SC"));
    }

    void situacao_data()
    {
        QTest::addColumn<QString>("token");
        // A null `confirmado` leaves the `email_confirmado` key unwritten. This is different from
        // writing "0".
        QTest::addColumn<QString>("confirmado"); // null: key absent
        QTest::addColumn<bool>("ativado");
        QTest::addColumn<bool>("emailConfirmado");
        QTest::addColumn<bool>("pendente");
        // Expected behaviour across the rows: `ativado` follows only whether a token is stored.
        // `emailConfirmado` is true only when the stored value is exactly "1", so "sim" and " 1"
        // fail, whatever the token. `pendente` is true when there is a token and the e-mail is not
        // confirmed.
        QTest::newRow("sem nada") << QString() << QString() << false << false << false;
        QTest::newRow("sem token, confirmado") << QString() << "1" << false << true << false;
        QTest::newRow("token, sem chave") << "t" << QString() << true << false << true;
        QTest::newRow("token, 0") << "t" << "0" << true << false << true;
        QTest::newRow("token, 1") << "t" << "1" << true << true << false;
        QTest::newRow("token, 'sim'") << "t" << "sim" << true << false << true;
        QTest::newRow("token, ' 1'") << "t" << " 1" << true << false << true;
    }
    void situacao()
    {
        QFETCH(QString, token);
        QFETCH(QString, confirmado);
        QFETCH(bool, ativado);
        QFETCH(bool, emailConfirmado);
        QFETCH(bool, pendente);
        // Rows without a token pass a null string, which leaves the installation not activated.
        ApiHttp::gravarToken(token);
        if (!confirmado.isNull())
            CfgApp::salvar(QStringLiteral("email_confirmado"), confirmado);
        QCOMPARE(Ativacao::ativado(), ativado);
        QCOMPARE(Ativacao::emailConfirmado(), emailConfirmado);
        QCOMPARE(Ativacao::emailPendente(), pendente);
        // `gravarEmailConfirmado` writes exactly "1" for true and "0" for false. The checks read
        // the raw config value to confirm this.
        Ativacao::gravarEmailConfirmado(true);
        QCOMPARE(guardado(QStringLiteral("email_confirmado")), QStringLiteral("1"));
        Ativacao::gravarEmailConfirmado(false);
        QCOMPARE(guardado(QStringLiteral("email_confirmado")), QStringLiteral("0"));
    }

    // --- local validation and helpers ----------------------------------------------------------

    void faltaParaCadastrar_data()
    {
        // Each row gives a record and the exact map of field errors expected. `ErrosDeCampo` is
        // compared as a whole, so extra or missing keys fail.
        QTest::addColumn<Cadastro>("ficha");
        QTest::addColumn<ErrosDeCampo>("falta");
        const QString obrig = QStringLiteral("obrigatório");
        const QString invalido = QStringLiteral("E-mail inválido.");
        QTest::newRow("completo") << kMaria << ErrosDeCampo();
        // uf is optional, and a three-letter uf is not checked either. Only nome, email and cidade
        // are required.
        QTest::newRow("sem uf") << cadastro("A", "a@b.c", "C") << ErrosDeCampo();
        // Fields containing only whitespace count as missing, and each one gets the same
        // "obrigatório" text.
        QTest::newRow("tudo em branco") << cadastro("  ", " ", "\t")
                                        << ErrosDeCampo{{"nome", obrig}, {"email", obrig}, {"cidade", obrig}};
        // The e-mail is trimmed before it is checked. The rows below require a single @ with a
        // non-empty part before it, no inner whitespace, and a dot after the @ that is neither
        // right next to the @ nor at the end.
        QTest::newRow("email com brancos em volta") << cadastro("A", "  a@b.c  ", "C") << ErrosDeCampo();
        QTest::newRow("sem ponto depois da arroba") << cadastro("A", "a@b", "C") << ErrosDeCampo{{"email", invalido}};
        QTest::newRow("ponto so antes da arroba") << cadastro("A", "a.b@c", "C") << ErrosDeCampo{{"email", invalido}};
        QTest::newRow("ponto colado na arroba") << cadastro("A", "a@.c", "C") << ErrosDeCampo{{"email", invalido}};
        QTest::newRow("ponto no fim") << cadastro("A", "a@b.", "C") << ErrosDeCampo{{"email", invalido}};
        QTest::newRow("branco no meio") << cadastro("A", "a b@c.d", "C") << ErrosDeCampo{{"email", invalido}};
        QTest::newRow("duas arrobas") << cadastro("A", "a@b@c.d", "C") << ErrosDeCampo{{"email", invalido}};
        QTest::newRow("sem nome local") << cadastro("A", "@c.d", "C") << ErrosDeCampo{{"email", invalido}};
        // Several dots in the domain are accepted. Only the empty city is reported.
        QTest::newRow("varios pontos") << cadastro("A", "a@b.c.d", "") << ErrosDeCampo{{"cidade", obrig}};
        QTest::newRow("uf nao e conferida") << cadastro("A", "a@b.c", "C", "XYZ") << ErrosDeCampo();
    }
    void faltaParaCadastrar()
    {
        QFETCH(Cadastro, ficha);
        QFETCH(ErrosDeCampo, falta);
        QCOMPARE(Ativacao::faltaParaCadastrar(ficha), falta);
    }

    // Known field keys map to display labels. An unknown key such as "telefone" is returned
    // unchanged.
    void rotulo()
    {
        QCOMPARE(AtivacaoRegras::rotulo("nome"), QStringLiteral("Nome"));
        QCOMPARE(AtivacaoRegras::rotulo("email"), QStringLiteral("E-mail"));
        QCOMPARE(AtivacaoRegras::rotulo("cidade"), QStringLiteral("Cidade"));
        QCOMPARE(AtivacaoRegras::rotulo("uf"), QStringLiteral("UF"));
        QCOMPARE(AtivacaoRegras::rotulo("id_sistema"), QStringLiteral("Identificação do sistema"));
        QCOMPARE(AtivacaoRegras::rotulo("telefone"), QStringLiteral("telefone"));
    }

    void horaBr_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("esperado");
        // "Now" is 05/03/2024 10h00 local time (see horaBr()).
        const QDateTime maisTarde(QDate(2024, 3, 5), QTime(18, 7), Qt::LocalTime);
        const QDateTime ontem(QDate(2024, 3, 4), QTime(23, 59), Qt::LocalTime);
        QTest::newRow("mais tarde hoje, em UTC com Z") << maisTarde.toUTC().toString(Qt::ISODate) << "18h07";
        QTest::newRow("mais tarde hoje, com milissegundos")
            << maisTarde.toUTC().toString(Qt::ISODateWithMs) << "18h07";
        // The same instant written with a fixed -03:00 offset must also come out as local 18h07.
        QTest::newRow("hoje, com deslocamento")
            << maisTarde.toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate) << "18h07";
        QTest::newRow("ontem") << ontem.toUTC().toString(Qt::ISODate) << QString::fromUtf8("04/03/2024 às 23h59");
        QTest::newRow("outro ano") << QDateTime(QDate(2025, 12, 31), QTime(8, 5), Qt::LocalTime).toUTC().toString(Qt::ISODate)
                                   << QString::fromUtf8("31/12/2025 às 08h05");
        // Unparsable text, an empty string and an impossible calendar date all give an empty
        // result instead of a guess.
        QTest::newRow("lixo") << "amanhã" << QString();
        QTest::newRow("vazio") << "" << QString();
        QTest::newRow("data impossivel") << "2024-02-30T10:00:00Z" << QString();
    }
    void horaBr()
    {
        QFETCH(QString, iso);
        QFETCH(QString, esperado);
        // `agora` is fixed and passed in, so "today" in `horaBr` does not depend on the clock of
        // the machine running the test.
        const QDateTime agora(QDate(2024, 3, 5), QTime(10, 0), Qt::LocalTime);
        QCOMPARE(AtivacaoRegras::horaBr(iso, agora), esperado);
    }

    void textoDoValor()
    {
        // Whole numbers print without decimals, including a large double such as 9007199254740.0,
        // which prints as "9007199254740". Strings pass through unchanged. Null, Undefined and
        // booleans give an empty string.
        QCOMPARE(AtivacaoRegras::textoDoValor(QJsonValue(1001)), QStringLiteral("1001"));
        QCOMPARE(AtivacaoRegras::textoDoValor(QJsonValue(9007199254740.0)), QStringLiteral("9007199254740"));
        QCOMPARE(AtivacaoRegras::textoDoValor(QJsonValue(QStringLiteral("t-9"))), QStringLiteral("t-9"));
        QCOMPARE(AtivacaoRegras::textoDoValor(QJsonValue()), QString());
        QCOMPARE(AtivacaoRegras::textoDoValor(QJsonValue(QJsonValue::Undefined)), QString());
        QCOMPARE(AtivacaoRegras::textoDoValor(QJsonValue(true)), QString());
    }

    // --- registration on the wire ------------------------------------------------------------

    void cadastroNoFio_data()
    {
        // `ufEnviada` being Undefined means the "uf" key must be absent from the body, not sent as
        // null.
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QJsonValue>("ufEnviada"); // Undefined: left out
        // uf is trimmed and uppercased, so " sc " is sent as "SC". It is sent only when the result
        // has exactly two characters.
        QTest::newRow("minuscula com brancos") << " sc " << QJsonValue("SC");
        QTest::newRow("uma letra") << "S" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("vazia") << "" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("tres letras") << "SCX" << QJsonValue(QJsonValue::Undefined);
    }
    void cadastroNoFio()
    {
        QFETCH(QString, uf);
        QFETCH(QJsonValue, ufEnviada);
        // `nome130` repeats a four-character chunk 33 times, making 132 characters, and keeps the
        // first 130. The email has 120 letters plus "@exemplo.com", 132 characters in all. The
        // city has 70 characters. All of them are longer than the limits the request body must
        // respect.
        const QString nome130 = QString(QStringLiteral("Ção ")).repeated(33).left(130);
        const QString cidade70 = QString(QLatin1Char('c')).repeated(70);
        const QString email130 = QString(QLatin1Char('e')).repeated(120) + QStringLiteral("@exemplo.com");
        // The acceptance timestamp has whole-second precision, so the window is widened by one
        // second on each side.
        const QDateTime antes = QDateTime::currentDateTimeUtc().addSecs(-1);
        auto r = ativar(cadastro(QStringLiteral("  ") + nome130, email130 + QStringLiteral(" "), cidade70, uf));
        QTRY_COMPARE(r->chamadas, 1);
        const QDateTime depois = QDateTime::currentDateTimeUtc().addSecs(1);

        const PedidoRecebido p = servico_->ultimo();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.alvo, QByteArray("/v1/instalacoes"));
        // Registration sends JSON with the installation id in `X-Instalacao` and no
        // `Authorization`, because no token exists yet.
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
        QCOMPARE(p.cabecalho("X-Instalacao"), Ativacao::instalacaoId().toLatin1());
        QVERIFY(!p.temCabecalho("Authorization"));
        // The body must be compact JSON: no line breaks and no ": " separators.
        QVERIFY(!p.corpo.contains('\n'));
        QVERIFY(!p.corpo.contains(": "));

        const QJsonObject corpo = corpoRecebido();
        QCOMPARE(corpo.value("id_sistema").toString(), Ativacao::idSistema());
        // Fields are trimmed and then cut: nome and email to 120 characters, cidade to 60.
        QCOMPARE(corpo.value("nome").toString(), nome130.left(120));
        QCOMPARE(corpo.value("email").toString(), email130.left(120));
        QCOMPARE(corpo.value("cidade").toString(), cidade70.left(60));
        QCOMPARE(corpo.value("uf"), ufEnviada);
        const QJsonObject aceite = corpo.value("aceite_termos").toObject();
        // `aceite_termos` must hold exactly the keys "em" and "versao". `keys()` returns them
        // sorted.
        QCOMPARE(aceite.keys(), (QStringList{"em", "versao"}));
        QCOMPARE(aceite.value("versao").toString(), QStringLiteral("2026-11"));
        const QString em = aceite.value("em").toString();
        // "em" must be UTC in ISO form, ending in Z and without milliseconds.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(em).hasMatch(),
                 qPrintable(em));
        const QDateTime quando = QDateTime::fromString(em, Qt::ISODate);
        QVERIFY(quando >= antes && quando <= depois);
        // Five keys without uf (id_sistema, nome, email, cidade, aceite_termos) or six with it.
        // This rules out any extra field.
        QCOMPARE(corpo.keys().size(), ufEnviada.isUndefined() ? 5 : 6);
    }

    // A second attempt after a failure reuses both identifiers.
    void segundaTentativaReusaOsIds()
    {
        // The queued 500 is used by the first request only. The second attempt gets the fake
        // service's normal reply and succeeds.
        servico_->enfileirar(ServicoFalso::caminhoInstalacoes(), ServicoFalso::semCorpo(500));
        auto r = ativar(kMaria);
        QTRY_COMPARE(r->chamadas, 1);
        QVERIFY(!r->ok);
        const QJsonObject primeiro = corpoRecebido();
        const QByteArray instalacao = servico_->ultimo().cabecalho("X-Instalacao");
        auto s = ativar(kMaria);
        QTRY_COMPARE(s->chamadas, 1);
        QVERIFY(s->ok);
        // Both identifiers were persisted on the first attempt and not discarded when it failed,
        // so the retry sends the same `id_sistema` and `X-Instalacao`.
        QCOMPARE(corpoRecebido().value("id_sistema"), primeiro.value("id_sistema"));
        QCOMPARE(servico_->ultimo().cabecalho("X-Instalacao"), instalacao);
    }

    // --- registration replies ----------------------------------------------------------------

    void respostaDoCadastro_data()
    {
        QTest::addColumn<RespostaFalsa>("resposta");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<ErrosDeCampo>("campos");
        // `confirmado` and `tenant` are the raw stored values expected after a success. Failing
        // rows leave them empty and check absence instead.
        QTest::addColumn<QString>("confirmado"); // stored "email_confirmado" after success
        QTest::addColumn<QString>("tenant");

        // Wraps a status code and an object into a compact JSON reply from the fake service.
        const auto json = [](int status, const QJsonObject &o) {
            return RespostaFalsa::json(status, QJsonDocument(o).toJson(QJsonDocument::Compact));
        };
        const QString feito = QStringLiteral("✅ Cadastro feito.");
        const QString confirme = QStringLiteral("\n\nAgora confirme o seu e-mail: enviamos uma mensagem para ");
        const QString comLink = QStringLiteral(" com um link (e um código de 6 dígitos).");

        // Both 200 and 201 count as success. A numeric `tenant_id` of 77 is stored as "77". When
        // `email_confirmado` is true, the message is only the short success line.
        QTest::newRow("201 confirmado")
            << json(201, {{"token", "tk1"}, {"tenant_id", 77}, {"email_confirmado", true}, {"aceite_termos", "registrado"}})
            << true << feito << ErrosDeCampo() << "1" << "77";
        // An unconfirmed e-mail adds the confirmation paragraph, naming the masked address the
        // server returned.
        QTest::newRow("200 pendente com mascara")
            << json(200, {{"token", "tk1"}, {"tenant_id", "t-9"}, {"email_confirmado", false},
                          {"email_mascarado", "m***@exemplo.com"}, {"aceite_termos", "registrado"}})
            << true << feito + confirme + "m***@exemplo.com" + comLink << ErrosDeCampo() << "0" << "t-9";
        // Without a mask the message falls back to "o seu e-mail". Without `tenant_id`, an empty
        // string is stored rather than leaving the key absent.
        QTest::newRow("201 sem confirmado nem mascara")
            << json(201, {{"token", "tk1"}, {"aceite_termos", "registrado"}})
            << true << feito + confirme + "o seu e-mail" + comLink << ErrosDeCampo() << "0" << "";
        // A missing, empty or non-string token is a failure, even with a 2xx status, and nothing
        // is stored.
        QTest::newRow("201 sem token") << json(201, {{"email_confirmado", true}}) << false
                                       << "O servidor respondeu sem o token do cadastro. Tente de novo."
                                       << ErrosDeCampo() << "" << "";
        QTest::newRow("200 token vazio") << json(200, {{"token", ""}}) << false
                                         << "O servidor respondeu sem o token do cadastro. Tente de novo."
                                         << ErrosDeCampo() << "" << "";
        QTest::newRow("200 token numerico") << json(200, {{"token", 123}}) << false
                                            << "O servidor respondeu sem o token do cadastro. Tente de novo."
                                            << ErrosDeCampo() << "" << "";
        // Field errors are listed in key order (email, nome, telefone), because `QJsonObject`
        // iterates its keys sorted. Each is labelled through `rotulo`, with the unknown key shown
        // raw. The full map is also returned in `campos`.
        QTest::newRow("422 campos em ordem")
            << ServicoFalso::erro(422, "cadastro_invalido",
                                  {{"campos", QJsonObject{{"nome", "curto demais"}, {"email", "domínio não existe"},
                                                          {"telefone", "x"}}}})
            << false
            << "O servidor não aceitou alguns dados do cadastro:\n\nE-mail: domínio não existe\nNome: curto demais\n"
               "telefone: x\n\nCorrija e tente de novo."
            << ErrosDeCampo{{"email", "domínio não existe"}, {"nome", "curto demais"}, {"telefone", "x"}} << "" << "";
        // Found by fuzzing the replies: a reason that is no text still names its field, with nothing after it.
        QTest::newRow("422 motivo que nao e texto")
            << ServicoFalso::erro(422, "cadastro_invalido", {{"campos", QJsonObject{{"nome", true}, {"email", 42}}}})
            << false << "O servidor não aceitou alguns dados do cadastro:\n\nE-mail: 42\nNome: \n\nCorrija e tente de novo."
            << ErrosDeCampo{{"email", "42"}, {"nome", ""}} << "" << "";
        // Both 409 codes about the system id lead to the support message, with the code embedded
        // in it.
        QTest::newRow("409 ja ativado") << ServicoFalso::erro(409, "id_sistema_ja_ativado") << false
                                        << mensagemDoSuporte("id_sistema_ja_ativado") << ErrosDeCampo() << "" << "";
        QTest::newRow("409 conflitante") << ServicoFalso::erro(409, "id_sistema_conflitante") << false
                                         << mensagemDoSuporte("id_sistema_conflitante") << ErrosDeCampo() << "" << "";
        // A 503 without a body and the code `verificacao_indisponivel` both map to the "try again
        // in a few minutes" text.
        QTest::newRow("503 sem corpo") << ServicoFalso::semCorpo(503) << false << kVerificacao << ErrosDeCampo() << ""
                                       << "";
        QTest::newRow("400 verificacao indisponivel") << ServicoFalso::erro(400, "verificacao_indisponivel") << false
                                                      << kVerificacao << ErrosDeCampo() << "" << "";
        QTest::newRow("429") << ServicoFalso::erro(429, "devagar") << false << kMuitas << ErrosDeCampo() << "" << "";
        // The error code is checked before the status. `cadastro_invalido` still lists its fields
        // under a 503, and `id_sistema_conflitante` still gives the support message under a 429.
        QTest::newRow("503 cadastro invalido vem antes")
            << ServicoFalso::erro(503, "cadastro_invalido", {{"campos", QJsonObject{{"uf", "sigla"}}}}) << false
            << "O servidor não aceitou alguns dados do cadastro:\n\nUF: sigla\n\nCorrija e tente de novo."
            << ErrosDeCampo{{"uf", "sigla"}} << "" << "";
        QTest::newRow("429 id conflitante vem antes") << ServicoFalso::erro(429, "id_sistema_conflitante") << false
                                                      << mensagemDoSuporte("id_sistema_conflitante") << ErrosDeCampo() << ""
                                                      << "";
        // Generic fallback: "código N", plus ", code" when the body has one. `detalhes` is
        // preferred over `mensagem` on the next line.
        QTest::newRow("500 sem corpo") << ServicoFalso::semCorpo(500) << false
                                       << "Não foi possível cadastrar agora (código 500)." << ErrosDeCampo() << "" << "";
        QTest::newRow("500 com codigo e detalhes")
            << ServicoFalso::erro(500, "falha_interna", {{"detalhes", "banco fora"}, {"mensagem", "não usada"}}) << false
            << "Não foi possível cadastrar agora (código 500, falha_interna).\nbanco fora" << ErrosDeCampo() << "" << "";
        // With no `detalhes`, `mensagem` is shown verbatim. The "%1" survives, so the server text
        // is never used as a format string.
        QTest::newRow("400 com mensagem") << ServicoFalso::erro(400, "corpo_invalido", {{"mensagem", "JSON %1 ruim"}})
                                          << false
                                          << "Não foi possível cadastrar agora (código 400, corpo_invalido).\nJSON %1 ruim"
                                          << ErrosDeCampo() << "" << "";
        // A 401 gets no special handling during registration and falls into the generic message.
        QTest::newRow("401 do servico") << ServicoFalso::erro(401, "token_invalido") << false
                                        << "Não foi possível cadastrar agora (código 401, token_invalido)."
                                        << ErrosDeCampo() << "" << "";
        // A plain-text body is handled like no body: only the status appears.
        QTest::newRow("texto puro") << RespostaFalsa::texto(502, "erro") << false
                                    << "Não foi possível cadastrar agora (código 502)." << ErrosDeCampo() << "" << "";
        // A 307 with a Location header must not be followed. It fails with its own status even
        // though the body carries a token.
        RespostaFalsa redirecao = RespostaFalsa::json(307, "{\"token\":\"tk1\"}");
        redirecao.cabecalhos << qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:1/v1/instalacoes"));
        QTest::newRow("307 nao e seguido") << redirecao << false << "Não foi possível cadastrar agora (código 307)."
                                           << ErrosDeCampo() << "" << "";
        // A connection that closes without any reply gives the no-connection message.
        QTest::newRow("sem resposta") << RespostaFalsa::fecharSemResponder() << false << kSemConexao << ErrosDeCampo()
                                      << "" << "";
    }

    void respostaDoCadastro()
    {
        QFETCH(RespostaFalsa, resposta);
        QFETCH(bool, ok);
        QFETCH(QString, mensagem);
        QFETCH(ErrosDeCampo, campos);
        QFETCH(QString, confirmado);
        QFETCH(QString, tenant);
        // `forcar` makes every request to this path get the given reply, unlike `enfileirar`,
        // whose reply is used by a single request.
        servico_->forcar(ServicoFalso::caminhoInstalacoes(), resposta);
        auto r = ativar(kMaria);
        // The callback runs from the event loop, never inside the call.
        QCOMPARE(r->chamadas, 0);
        QTRY_COMPARE(r->chamadas, 1);
        QCOMPARE(r->ok, ok);
        QCOMPARE(r->mensagem, mensagem);
        QCOMPARE(r->campos, campos);
        if (ok) {
            // On success the real token is readable through `ApiHttp::tokenApi()`, while the
            // config key `token_api` holds only the `marcaTokenNoCofre` marker.
            QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("tk1"));
            QCOMPARE(guardado("token_api"), ApiHttp::marcaTokenNoCofre);
            // `ativado_em` holds today's local date in ISO form.
            QCOMPARE(guardado("ativado_em"), QDate::currentDate().toString(Qt::ISODate));
            QCOMPARE(guardado("tenant_id"), tenant);
            QCOMPARE(guardado("email_confirmado"), confirmado);
            QVERIFY(Ativacao::ativado());
        } else {
            // After any failure, none of the four success keys may have been written, and the
            // installation stays inactive.
            for (const QString &chave : kChavesDoCadastroFeito)
                QCOMPARE(guardado(chave), QStringLiteral("<ausente>"));
            QVERIFY(!Ativacao::ativado());
        }
        // The record itself is the screen's business.
        QCOMPARE(guardado("cad_nome"), QStringLiteral("<ausente>"));
        // Waiting 50 ms more and checking again proves the callback is not delivered a second
        // time.
        QTest::qWait(50);
        QCOMPARE(r->chamadas, 1);
    }

    // The whole road through the fake service: the token it issued works for the next calls.
    void cadastroDeVerdade()
    {
        // `Testes::cadastrar` runs the full registration against the fake service's default
        // behaviour. The token is read only if that succeeded.
        const QString token = Testes::cadastrar(kMaria) ? ApiHttp::tokenApi() : QString();
        QVERIFY(!token.isEmpty());
        // The service recorded exactly one installation, and its token, identifiers, normalised uf
        // and tenant match what the client stored.
        QCOMPARE(servico_->instalacoes().size(), 1);
        const ServicoFalso::Instalacao i = servico_->instalacoes().first();
        QCOMPARE(i.token, token);
        QCOMPARE(i.instalacaoId, Ativacao::instalacaoId());
        QCOMPARE(i.idSistema, Ativacao::idSistema());
        QCOMPARE(i.uf, QStringLiteral("SC"));
        QCOMPARE(guardado("tenant_id"), QString::number(i.tenant));
        // By default the fake service leaves the e-mail unconfirmed, so the state is pending. It
        // also sent one mail to the registered address with a 6-character code.
        QVERIFY(Ativacao::emailPendente());
        QCOMPARE(servico_->emails().size(), 1);
        QCOMPARE(servico_->ultimoEmail().para, kMaria.email);
        QCOMPARE(servico_->ultimoEmail().codigo.size(), 6);

        // Registering again is refused by the service as the same installation.
        auto r = ativar(kMaria);
        // Registering again is refused as already activated, and the stored token is left
        // unchanged.
        QTRY_COMPARE(r->chamadas, 1);
        QCOMPARE(r->mensagem, mensagemDoSuporte("id_sistema_ja_ativado"));
        QCOMPARE(ApiHttp::tokenApi(), token);
    }

    // The service registered the installation, but this computer cannot keep the token.
    void tokenQueNaoSeGrava()
    {
        // The table is renamed as soon as the request arrives, before the reply is processed, so
        // saving the token fails even though the server registered the installation.
        connect(servico_, &ServicoFalso::pedidoRecebido, this, [] {
            QSqlQuery q;
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE cfg_app RENAME TO cfg_app_fora")));
        });
        auto r = ativar(kMaria);
        QTRY_COMPARE(r->chamadas, 1);
        // The callback must report the local storage failure, not a server error.
        QVERIFY(!r->ok);
        QCOMPARE(r->mensagem,
                 QStringLiteral("O servidor fez o cadastro, mas não foi possível gravar neste computador. Tente de novo."));
        QSqlQuery q;
        // The table is renamed back first, because otherwise `guardado` could not read anything.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE cfg_app_fora RENAME TO cfg_app")));
        for (const QString &chave : kChavesDoCadastroFeito)
            QCOMPARE(guardado(chave), QStringLiteral("<ausente>"));
        // The identifiers made for the request stay.
        QVERIFY(!guardado("id_sistema").startsWith(QLatin1Char('<')));
        QVERIFY(!guardado("instalacao_id").startsWith(QLatin1Char('<')));
    }

    // When `aceite_termos` is anything other than the accepted value, a warning is logged with
    // that value as compact JSON. An absent key prints as "null". Registration still succeeds.
    void aceiteNaoRegistradoVaiAoLog_data()
    {
        QTest::addColumn<QJsonValue>("aceite");
        QTest::addColumn<QString>("linha");
        const QString prefixo = QStringLiteral("Cadastro: o servidor não registrou o aceite dos termos: ");
        QTest::newRow("texto") << QJsonValue("pendente") << prefixo + "pendente";
        QTest::newRow("ausente") << QJsonValue(QJsonValue::Undefined) << prefixo + "null";
        QTest::newRow("objeto") << QJsonValue(QJsonObject{{"ok", false}}) << prefixo + "{\"ok\":false}";
    }
    void aceiteNaoRegistradoVaiAoLog()
    {
        QFETCH(QJsonValue, aceite);
        QFETCH(QString, linha);
        QJsonObject resposta{{"token", "tk1"}, {"email_confirmado", true}};
        if (!aceite.isUndefined())
            resposta.insert("aceite_termos", aceite);
        servico_->enfileirar(ServicoFalso::caminhoInstalacoes(),
                             RespostaFalsa::json(201, QJsonDocument(resposta).toJson(QJsonDocument::Compact)));
        // `ignoreMessage` both hides the expected warning and makes the test fail if that exact
        // line is never logged.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(linha));
        auto r = ativar(kMaria);
        QTRY_COMPARE(r->chamadas, 1);
        QVERIFY(r->ok);
        QCOMPARE(r->mensagem, QStringLiteral("✅ Cadastro feito."));
    }

    // --- profile update ----------------------------------------------------------------------

    void atualizacaoNoFio_data()
    {
        // uf is normalised as in registration. An empty or one-letter uf is sent as JSON null
        // instead of being left out, so the key is always present.
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QJsonValue>("ufEnviada");
        QTest::newRow("minuscula") << " rs " << QJsonValue("RS");
        QTest::newRow("vazia vira null") << "" << QJsonValue(QJsonValue::Null);
        QTest::newRow("uma letra vira null") << "R" << QJsonValue(QJsonValue::Null);
    }
    void atualizacaoNoFio()
    {
        QFETCH(QString, uf);
        QFETCH(QJsonValue, ufEnviada);
        const QString token = Testes::cadastrar(kMaria) ? ApiHttp::tokenApi() : QString();
        QVERIFY(!token.isEmpty());
        bool ok = false;
        int chamadas = 0;
        // `enviarCadastro` updates the profile of an installation that is already registered. Its
        // callback reports only success and a message.
        Ativacao::enviarCadastro(rede_,
                                 cadastro(QString(QLatin1Char('n')).repeated(125), " maria@exemplo.com.br ",
                                          QString(QLatin1Char('c')).repeated(61), uf),
                                 [&](bool sucesso, const QString &) {
            ++chamadas;
            ok = sucesso;
        });
        QTRY_COMPARE(chamadas, 1);
        QVERIFY(ok);
        const PedidoRecebido p = servico_->ultimo();
        // The update is a PUT to its own path, authorised with the stored token as a Bearer value.
        // It also carries the installation id.
        QCOMPARE(p.metodo, QByteArray("PUT"));
        QCOMPARE(p.alvo, QByteArray("/v1/vantiro/cadastro"));
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        QCOMPARE(p.cabecalho("X-Instalacao"), Ativacao::instalacaoId().toLatin1());
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
        const QJsonObject corpo = corpoRecebido();
        // The body has exactly these four keys, sorted. `id_sistema` and the acceptance are not
        // sent again.
        QCOMPARE(corpo.keys(), (QStringList{"cidade", "email", "nome", "uf"}));
        // The same limits apply as in registration: 125 characters are cut to 120, 61 to 60, and
        // the e-mail is trimmed.
        QCOMPARE(corpo.value("nome").toString().size(), 120);
        QCOMPARE(corpo.value("email").toString(), QStringLiteral("maria@exemplo.com.br"));
        QCOMPARE(corpo.value("cidade").toString().size(), 60);
        QCOMPARE(corpo.value("uf"), ufEnviada);
    }

    void respostaDaAtualizacao_data()
    {
        QTest::addColumn<RespostaFalsa>("resposta");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mensagem");
        // `pendenteDepois` is the value of `emailPendente()` after the reply. Every row starts
        // confirmed, so it begins false.
        QTest::addColumn<bool>("pendenteDepois");
        QTest::newRow("200") << RespostaFalsa::json(200, "{\"ok\":true}") << true << QString() << false;
        // Only an object in `email_troca_pendente` marks the e-mail as unconfirmed again. A
        // boolean there is ignored.
        QTest::newRow("200 com troca pendente")
            << RespostaFalsa::json(200, "{\"email_troca_pendente\":{\"email_mascarado\":\"n***@x.com\"}}") << true
            << QString() << true;
        QTest::newRow("troca pendente que nao e objeto") << RespostaFalsa::json(200, "{\"email_troca_pendente\":true}")
                                                         << true << QString() << false;
        // Update failures use one-line texts. A dropped connection has its own message. A 422
        // joins labelled fields in key order with "; ". Anything else gives "Código N code",
        // keeping the space before an absent code.
        QTest::newRow("sem resposta") << RespostaFalsa::fecharSemResponder() << false
                                      << QStringLiteral("Sem conexão com o servidor.") << false;
        QTest::newRow("422 campos em ordem")
            << ServicoFalso::erro(422, "cadastro_invalido",
                                  {{"campos", QJsonObject{{"uf", "sigla inválida"}, {"cidade", "obrigatório"}}}})
            << false << QStringLiteral("O servidor não aceitou: Cidade: obrigatório; UF: sigla inválida") << false;
        QTest::newRow("500 com codigo") << ServicoFalso::erro(500, "falha_interna") << false
                                        << QStringLiteral("Código 500 falha_interna") << false;
        QTest::newRow("500 sem corpo") << ServicoFalso::semCorpo(500) << false << QStringLiteral("Código 500 ") << false;
        // Only 200 counts as success for the update, so a 201 fails.
        QTest::newRow("201 nao e sucesso") << RespostaFalsa::json(201, "{}") << false << QStringLiteral("Código 201 ")
                                           << false;
        QTest::newRow("307") << RespostaFalsa::json(307, "{}") << false << QStringLiteral("Código 307 ") << false;
    }
    void respostaDaAtualizacao()
    {
        QFETCH(RespostaFalsa, resposta);
        QFETCH(bool, ok);
        QFETCH(QString, mensagem);
        QFETCH(bool, pendenteDepois);
        // A token and a confirmed e-mail are stored so the request is actually sent and
        // `emailPendente()` starts false.
        ApiHttp::gravarToken(QStringLiteral("tk"));
        Ativacao::gravarEmailConfirmado(true);
        servico_->forcar(ServicoFalso::caminhoCadastro(), resposta);
        int chamadas = 0;
        // The outputs are seeded with the opposite of what is expected, so the checks prove the
        // callback really wrote them.
        bool sucesso = !ok;
        QString texto = QStringLiteral("?");
        Ativacao::enviarCadastro(rede_, kMaria, [&](bool s, const QString &m) {
            ++chamadas;
            sucesso = s;
            texto = m;
        });
        QTRY_COMPARE(chamadas, 1);
        QCOMPARE(sucesso, ok);
        QCOMPARE(texto, mensagem);
        QCOMPARE(Ativacao::emailPendente(), pendenteDepois);
        // The local record is not touched here.
        QCOMPARE(guardado("cad_nome"), QStringLiteral("<ausente>"));
    }

    // A pending change is stored even when nobody waits for the answer.
    void trocaPendenteSemCallback()
    {
        // `enviarCadastro` is called below without a callback, and the pending change must still
        // be stored.
        ApiHttp::gravarToken(QStringLiteral("tk"));
        Ativacao::gravarEmailConfirmado(true);
        servico_->enfileirar(ServicoFalso::caminhoCadastro(),
                             RespostaFalsa::json(200, "{\"email_troca_pendente\":{\"email_mascarado\":\"n***@x.com\"}}"));
        Ativacao::enviarCadastro(rede_, kMaria);
        // The request arrives before the reply is processed, so the pending state is polled
        // afterwards.
        QVERIFY(servico_->esperarPedidos(1));
        QTRY_VERIFY(Ativacao::emailPendente());
    }

    void atualizacaoSemToken()
    {
        // With no token stored, the callback runs at once inside the call, so a plain `QCOMPARE`
        // works without polling.
        int chamadas = 0;
        QString texto;
        Ativacao::enviarCadastro(rede_, kMaria, [&](bool ok, const QString &m) {
            ++chamadas;
            QVERIFY(!ok);
            texto = m;
        });
        QCOMPARE(chamadas, 1);
        QCOMPARE(texto, QStringLiteral("Código 401 token_ausente"));
        // After a short wait the fake service must still have received no request at all.
        QTest::qWait(50);
        QCOMPARE(servico_->quantidade(), 0);
    }

    // --- the token stays out of the log ------------------------------------------------------

    void tokenNuncaVaiAoLog()
    {
        // Captures log lines for as long as this object lives.
        Testes::MensagensLog log;
        // With acceptance not recorded, registration logs exactly one "Cadastro:" warning, matched
        // here by prefix. This makes sure a logging path is exercised.
        servico_->registrarAceite = false;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cadastro: o servidor não registrou")));
        const QString token = Testes::cadastrar(kMaria) ? ApiHttp::tokenApi() : QString();
        QVERIFY(!token.isEmpty());
        QCOMPARE(log.com(QStringLiteral("Cadastro:")).size(), 1);

        int chamadas = 0;
        // Four calls cover a successful update, a successful e-mail check, an e-mail check
        // answered with a queued 500, and, after `parar()`, a connection failure. Each must
        // complete before the log is inspected.
        Ativacao::enviarCadastro(rede_, cadastro("Maria", "nova@exemplo.com.br", "Lages"),
                                 [&](bool, const QString &) { ++chamadas; });
        Ativacao::consultarEmail(rede_, [&](bool) { ++chamadas; });
        servico_->enfileirar(ServicoFalso::caminhoEmail(), ServicoFalso::erro(500, "falhou"));
        Ativacao::consultarEmail(rede_, [&](bool) { ++chamadas; });
        QTRY_COMPARE(chamadas, 3);
        servico_->parar();
        Ativacao::consultarEmail(rede_, [&](bool) { ++chamadas; });
        QTRY_COMPARE(chamadas, 4);

        // The log must not be empty, so the loop below really checks something. No captured line
        // may contain the issued token.
        QVERIFY(!log.linhas().isEmpty());
        for (const QString &linha : log.linhas())
            QVERIFY2(!linha.contains(token), qPrintable(linha));
    }
};

// Creates the application object and runs every private slot as a test. The moc include is needed
// because a `Q_OBJECT` class is declared in this .cpp file.
QTEST_MAIN(TestAtivacao)
#include "test_ativacao.moc"

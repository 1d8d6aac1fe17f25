/*
 * Runs the shared archive's connection against two local PostgreSQL servers, one with TLS and one
 * without, and checks how the connection treats each trust case. For each row, casos builds a
 * Configuracao with a fresh user and database and sets up the certificate or authority the case
 * needs. It then opens a named connection with ServidorArquivo::abrir and checks the failure kind,
 * the server's session view and the server log written after a recorded mark. The TLS server's
 * certificate is state shared by all rows: mostrar swaps it, and every row ends by showing
 * original_ again. initTestCase must run first, because it starts both servers, makes the
 * certificate pairs, installs the local-only resolver and sets the timings. autenticacao checks
 * what testar reports about the login method and encryption, and the note built from that.
 */
#include "arquivo/db_local.h"
#include "arquivo_de_teste.h"
#include "certificados_de_teste.h"
#include "compartilhado/confianca_servidor.h"
#include "compartilhado/servidor_arquivo.h"
#include "compartilhado/servidor_tls.h"
#include "pasta_programa.h"
#include "servidor_postgres.h"
#include "sincronia/sincronia_regras.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTest>

using ArquivoConfiguracao::Configuracao;
using ServidorFalhas::Falha;

// The shared archive's connection against real servers: one with TLS (its certificate swapped during the test
// for another, or for one issued by an authority), one without. Each case is judged by the program's result and,
// on the server's side, by pg_stat_ssl (TLS used, not used, or no session at all) and by its log (whether the
// login ever reached it).
namespace {

// Fingerprint of the first certificate in a PEM block, taken with the program's own
// ServidorTls::impressao so it compares equal to the fingerprints in a diagnostic; an empty string
// when the PEM holds no certificate.
QString impressaoDe(const QByteArray &pem)
{
    const QList<QSslCertificate> c = QSslCertificate::fromData(pem, QSsl::Pem);
    return c.isEmpty() ? QString() : ServidorTls::impressao(c.first());
}

} // namespace

class TestConexaoSegura : public QObject
{
    Q_OBJECT

    Testes::ServidorPostgres tls_;
    // Started in initTestCase with the extra false argument; only the two sem-tls rows and
    // autenticacao's plain row connect to it.
    Testes::ServidorPostgres semTls_;
    Testes::CertificadosDeTeste certificados_;
    Testes::ParDeCertificado original_;    // the TLS server's own, accepted first
    Testes::ParDeCertificado impostor_;    // another self-signed one
    Testes::ParDeCertificado autoridade_;  // the shop's authority
    Testes::ParDeCertificado outraAutoridade_;
    Testes::ParDeCertificado emitido_;     // issued by `autoridade_` for "localhost" only (not the address)

    // The TLS server shows `par` from now on (waits until a new handshake sees it).
    bool mostrar(const Testes::ParDeCertificado &par)
    {
        // If the server refuses the new pair, give up at once without polling.
        if (!tls_.usarCertificado(par.certificado, par.chave))
            return false;
        const QString esperada = impressaoDe(par.pem());
        QElapsedTimer relogio;
        relogio.start();
        // Polls for up to 10 s: each try makes a new handshake with a 2000 ms read limit, then
        // waits 100 ms. The swap counts only once a fresh connection actually sees it; a timeout
        // returns false.
        while (relogio.elapsed() < 10000) {
            ServidorTls::Pedido p;
            p.endereco = QHostAddress(QHostAddress::LocalHost);
            p.porta = tls_.porta();
            const ServidorTls::Leitura l = ServidorTls::lerAgora(p, 2000);
            // Only the leaf, the first in the chain, is compared; an empty chain means the
            // handshake failed, and the loop keeps trying.
            if (!l.cadeia.isEmpty() && ServidorTls::impressao(l.cadeia.first()) == esperada)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // "true"/"false" when the user has a session on the server (encrypted or not), "" when none.
    static QString sessao(Testes::ServidorPostgres &servidor, const QString &usuario)
    {
        // One 'true' or 'false' per session of the user, joined with commas, so two open sessions
        // would give 'true,true' and fail the comparison in casos; the query runs on the postgres
        // database.
        return servidor
            .linhas(QStringLiteral("SELECT s.ssl FROM pg_stat_ssl s JOIN pg_stat_activity a USING (pid) "
                                   "WHERE a.usename = '%1'")
                        .arg(usuario),
                    QStringLiteral("postgres"))
            .join(QLatin1Char(','));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString motivo;
        // The || stops at the first server that fails, and motivo holds its reason; the run is
        // failed when postgresObrigatorio says so, otherwise skipped.
        if (!tls_.iniciarProprio(&motivo) || !semTls_.iniciarProprio(&motivo, false)) {
            if (Testes::postgresObrigatorio())
                QFAIL(qPrintable(motivo));
            QSKIP(qPrintable(motivo));
        }
        QVERIFY(certificados_.valido());
        original_ = certificados_.autoassinado(QStringLiteral("servidor-da-loja"));
        impostor_ = certificados_.autoassinado(QStringLiteral("impostor"));
        autoridade_ = certificados_.autoridade(QStringLiteral("CA da loja"));
        outraAutoridade_ = certificados_.autoridade(QStringLiteral("CA de outra loja"));
        emitido_ = certificados_.emitido(autoridade_, QStringLiteral("servidor"), {QStringLiteral("DNS:localhost")});
        // Only the issued leaf and the impostor are checked for emptiness; certificados_.erro()
        // explains a failed generation.
        QVERIFY2(!emitido_.certificado.isEmpty() && !impostor_.certificado.isEmpty(), qPrintable(certificados_.erro()));
        // Every row starts with the TLS server showing original_.
        QVERIFY(mostrar(original_));
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        // Installed before any row, so every abrir and testar below uses this resolver and these
        // timings.
        ServidorArquivo::usarResolvedor(&Testes::soNomesLocais);
        ServidorArquivo::definirTempos(2000, 2000, 2);
    }

    void cleanupTestCase() { Testes::limparDados(); }

    void casos_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("falha");
        QTest::addColumn<QString>("sessaoNoServidor");  // pg_stat_ssl while the connection is open
        // The third column is the exact text sessao() returns: '' for no session, 'true' for TLS,
        // 'false' for plain. Only the rows that connect expect a session.
        QTest::newRow("first connection: the certificate waits for a yes") << "primeira" << int(Falha::CertificadoNovo) << "";
        QTest::newRow("accepted certificate, same again") << "aceito" << int(Falha::Nenhuma) << "true";
        QTest::newRow("changed certificate: refused, no login") << "mudou" << int(Falha::CertificadoMudou) << "";
        QTest::newRow("authority chosen, server by name (verify-full)") << "autoridade-nome" << int(Falha::Nenhuma) << "true";
        QTest::newRow("authority chosen, server by address (verify-ca)") << "autoridade-endereco" << int(Falha::Nenhuma) << "true";
        QTest::newRow("authority's root not sent and not chosen") << "sem-raiz" << int(Falha::SemRaiz) << "";
        QTest::newRow("another shop's authority") << "outra-autoridade" << int(Falha::CertificadoRecusado) << "";
        QTest::newRow("server without TLS: refused") << "sem-tls" << int(Falha::SemCriptografia) << "";
        QTest::newRow("server without TLS, plain text allowed") << "sem-tls-permitido" << int(Falha::Nenhuma) << "false";
    }
    void casos()
    {
        QFETCH(QString, caso);
        QFETCH(int, falha);
        QFETCH(QString, sessaoNoServidor);
        // Only the two rows whose names begin with sem-tls use the plain server; the row's name
        // decides everything below.
        const bool semTls = caso.startsWith(QLatin1String("sem-tls"));
        Testes::ServidorPostgres &servidor = semTls ? semTls_ : tls_;
        // The digit follows the first letter of the row's tag: 'accepted certificate, same again'
        // starts with 'a' and gets Segredo-1-9z, while 'first connection…' gets Segredo-2-9z. The
        // password is later looked for in the diagnostic.
        const QString senha = QStringLiteral("Segredo-%1-9z").arg(QTest::currentDataTag()[0] == 'a' ? 1 : 2);
        Configuracao c;
        c.ligado = true;
        c.servidor = QStringLiteral("127.0.0.1");
        c.porta = servidor.porta();
        // A new user and database per row, so the sessao query and the log search see only this
        // row's login.
        c.usuario = servidor.criarUsuario(senha);
        c.banco = servidor.criarBanco(c.usuario);

        // The fingerprint the diagnostic must show; it starts as original_'s and follows whichever
        // pair the branches below put on the server.
        QString impressaoMostrada = impressaoDe(original_.pem());
        // 'primeira' takes no branch: with no pinned certificate and no authority, the server's
        // original_ must come back as a new certificate.
        if (caso == QLatin1String("aceito")) {
            c.certificado = original_.pem();
        } else if (caso == QLatin1String("mudou")) {
            // original_ stays pinned while the server shows the impostor, which must give
            // CertificadoMudou.
            c.certificado = original_.pem();
            QVERIFY(mostrar(impostor_));
            impressaoMostrada = impressaoDe(impostor_.pem());
        } else if (caso.startsWith(QLatin1String("autoridade")) || caso.endsWith(QLatin1String("autoridade"))
                   || caso == QLatin1String("sem-raiz")) {
            // Covers both autoridade rows, outra-autoridade (matched by endsWith) and sem-raiz;
            // all of them see the issued leaf.
            QVERIFY(mostrar(emitido_));
            impressaoMostrada = impressaoDe(emitido_.pem());
            if (caso == QLatin1String("autoridade-nome"))
                c.servidor = QStringLiteral("localhost");
            if (caso != QLatin1String("sem-raiz"))
                c.autoridade = (caso == QLatin1String("outra-autoridade") ? outraAutoridade_ : autoridade_).pem();
        } else if (caso == QLatin1String("sem-tls-permitido")) {
            // Only this row sets semCriptografia; 'sem-tls' leaves it false and must be refused.
            c.semCriptografia = true;
        }
        // Size of the server log before the attempt; the slice from this mark holds only this
        // row's traffic.
        const int marca = servidor.registroDoServidor().size();

        ServidorFalhas::Diagnostico d;
        const bool abriu = ServidorArquivo::abrir(QStringLiteral("segura"), c, senha, true, &d);
        QVERIFY2(int(d.falha) == falha, qPrintable(QStringLiteral("falha %1, esperada %2: %3").arg(int(d.falha)).arg(falha).arg(d.mensagem)));
        // abrir must return true exactly when the row expects no failure.
        QCOMPARE(abriu, falha == int(Falha::Nenhuma));
        // QTRY_COMPARE retries until the server's session view matches; for refusals it must be
        // empty.
        QTRY_COMPARE(sessao(servidor, c.usuario), sessaoNoServidor);
        ServidorArquivo::fechar(QStringLiteral("segura"));

        const QString registro = servidor.registroDoServidor().mid(marca);
        if (!abriu) {
            // Nothing of the login reached the server: no start-up with the user's name, no password tried.
            QVERIFY2(!registro.contains(c.usuario), qPrintable(registro));
            // The diagnostic text shown to the user must not contain the password.
            QVERIFY(!d.mensagem.contains(senha));
        } else {
            // A success appears in the server log as an authorized connection naming the row's
            // user.
            QVERIFY2(registro.contains(QStringLiteral("connection authorized: user=%1").arg(c.usuario)), qPrintable(registro));
        }
        if (falha == int(Falha::CertificadoNovo)) {
            // The new-certificate diagnostic carries the fingerprint of the pair the server shows,
            // both as a field and in the message.
            QCOMPARE(d.certificados.impressaoNova, impressaoMostrada);
            QVERIFY(d.mensagem.contains(impressaoMostrada));
            // Accepting it is what the next connection trusts.
            c.certificado = d.certificados.novo;
            QVERIFY2(ServidorArquivo::abrir(QStringLiteral("segura"), c, senha, true, &d), qPrintable(d.mensagem));
            QCOMPARE(sessao(servidor, c.usuario), QStringLiteral("true"));
            ServidorArquivo::fechar(QStringLiteral("segura"));
        }
        if (falha == int(Falha::CertificadoMudou)) {
            // The changed-certificate diagnostic names both fingerprints: the pinned original and
            // the one now shown.
            QCOMPARE(d.certificados.impressaoGuardada, impressaoDe(original_.pem()));
            QCOMPARE(d.certificados.impressaoNova, impressaoMostrada);
            QVERIFY(d.mensagem.contains(d.certificados.impressaoGuardada));
            QVERIFY(d.mensagem.contains(d.certificados.impressaoNova));
            // The way out after checking on the server: accept the new one, and it is trusted from then on.
            c.certificado = d.certificados.novo;
            QVERIFY2(ServidorArquivo::abrir(QStringLiteral("segura"), c, senha, true, &d), qPrintable(d.mensagem));
            ServidorArquivo::fechar(QStringLiteral("segura"));
        }
        if (falha == int(Falha::SemRaiz))
            QVERIFY(d.certificados.novo.isEmpty());
        // Puts original_ back even after rows that never swapped it, so the next row starts from
        // it.
        QVERIFY(mostrar(original_));
    }

    // "Testar a conexão" says how the server asked for the login, and whether the connection is encrypted.
    void autenticacao_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<bool>("comTls");
        QTest::addColumn<int>("autenticacao");
        // The usuario column goes to criarUsuario: '' in the first row, tarvela_senha_aberta in
        // the rows that expect SenhaAberta.
        QTest::newRow("scram-sha-256") << "" << true << int(ServidorTls::Autenticacao::Scram);
        QTest::newRow("password (in clear)") << "tarvela_senha_aberta" << true << int(ServidorTls::Autenticacao::SenhaAberta);
        QTest::newRow("password without TLS (allowed)") << "tarvela_senha_aberta" << false
                                                        << int(ServidorTls::Autenticacao::SenhaAberta);
    }
    void autenticacao()
    {
        QFETCH(QString, usuario);
        QFETCH(bool, comTls);
        QFETCH(int, autenticacao);
        Testes::ServidorPostgres &servidor = comTls ? tls_ : semTls_;
        const QString senha = QStringLiteral("senha-do-teste");
        Configuracao c;
        c.ligado = true;
        c.servidor = QStringLiteral("127.0.0.1");
        c.porta = servidor.porta();
        c.usuario = servidor.criarUsuario(senha, usuario);
        c.banco = servidor.criarBanco(c.usuario);
        // The certificate is pinned from the server itself, so TLS rows skip the new-certificate
        // step; semCriptografia allows the plain row.
        c.certificado = servidor.certificado();
        c.semCriptografia = !comTls;
        const ServidorArquivo::Teste t = ServidorArquivo::testar(c, senha);
        QVERIFY2(t.diagnostico.ok(), qPrintable(t.diagnostico.mensagem));
        QCOMPARE(int(t.autenticacao), autenticacao);
        QCOMPARE(t.criptografada, comTls);
        // The note must mention method "password" exactly for SenhaAberta, and "sem criptografia"
        // exactly for the plain row.
        const QString nota = SincroniaRegras::notaDoTeste(t.criptografada, t.autenticacao);
        QCOMPARE(nota.contains(QStringLiteral("método \"password\"")), autenticacao == int(ServidorTls::Autenticacao::SenhaAberta));
        QCOMPARE(nota.contains(QStringLiteral("sem criptografia")), !comTls);
    }
};

QTEST_MAIN(TestConexaoSegura)
#include "test_conexao_segura.moc"

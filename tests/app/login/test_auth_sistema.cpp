/*
 * Tests the login settings layer: credentials kept under the acesso_login and acesso_senha_hash
 * settings keys, a salted PBKDF2 hash stored as scheme$count$salt$key, the lock-after-inactivity
 * settings, a byte comparison helper, and the callbacks handed to the access library. Each test
 * starts from init, which wipes the data and reopens the local database, so no login, hash or lock
 * setting carries over between tests or data rows. Tests read and write the settings table
 * directly through CfgApp to plant or inspect raw values that AuthSistema itself would never
 * produce. The last test runs the library's request callback against a fake service reached
 * through a real network manager.
 */
#include "acesso.h"
#include "cadastro/api_http.h"
#include "login/auth_sistema.h"
#include "bloqueio_inatividade.h"
#include "cadastro_no_servico.h"
#include "base/cfg_app.h"
#include "arquivo/db_local.h"
#include "login/derivacao_chave.h"
#include "base/enderecos.h"
#include "pasta_programa.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

// Reads the stored hash straight from settings, bypassing AuthSistema, so a test sees exactly what
// was written; it compares equal to an empty QString when nothing is set.
QString hashGuardado()
{
    return CfgApp::valor(QStringLiteral("acesso_senha_hash"));
}

// Writes any text as the stored hash, letting a test plant hand-made or damaged hashes.
void guardarHash(const QString &hash)
{
    CfgApp::salvar(QStringLiteral("acesso_senha_hash"), hash);
}

// A hash in the stored format made by hand, with any count.
QString hashFeitoAMao(const QString &senha, const QByteArray &sal, int iteracoes)
{
    // The key is derived with the Qt-only PBKDF2 at 32 bytes and formatted by montarHash, so the
    // count can be anything, not just the one definirCredenciais uses.
    return AuthSistema::montarHash(iteracoes, sal,
                                   DerivacaoChave::pbkdf2Sha256Qt(senha.toUtf8(), sal, iteracoes, 32));
}

} // namespace

class TestAuthSistema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row; a failed database start aborts the test
    // and shows the error text.
    void init()
    {
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase() { Testes::limparDados(); }

    void semLoginNadaLigado()
    {
        QVERIFY(!AuthSistema::loginLigado());
        QCOMPARE(AuthSistema::loginAtual(), QString());
        // The error text is preset so the comparison proves verificarCredenciais overwrites it on
        // failure.
        QString erro = QStringLiteral("intocado");
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("1234"), &erro));
        QCOMPARE(erro, QStringLiteral("O login ainda não foi configurado."));
        // Both keys are needed for the login to count as on.
        CfgApp::salvar(QStringLiteral("acesso_login"), QStringLiteral("ana"));
        QVERIFY(!AuthSistema::loginLigado());
        // The hash "x" is not in the stored format, yet the login counts as on: only the presence
        // of both keys matters here, not the hash's content.
        guardarHash(QStringLiteral("x"));
        QVERIFY(AuthSistema::loginLigado());
        CfgApp::salvar(QStringLiteral("acesso_login"), QString());
        QVERIFY(!AuthSistema::loginLigado());
    }

    void formatoDoHash()
    {
        QString erro = QStringLiteral("intocado");
        // The padded login is trimmed before it is stored, and on success the error text is left
        // as it was.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("  Caixa1  "), QStringLiteral("s3nha forte"), &erro));
        QCOMPARE(erro, QStringLiteral("intocado"));
        QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("Caixa1"));
        QVERIFY(AuthSistema::loginLigado());

        const QString hash = hashGuardado();
        // A 16-byte salt in Base64 is 6 groups of 4, so 24 characters ending in "=="; a 32-byte
        // key is 11 groups, 44 characters ending in one "=". The count must be exactly 210000.
        static const QRegularExpression formato(
            QStringLiteral("^pbkdf2-sha256\\$210000\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"));
        QVERIFY2(formato.match(hash).hasMatch(), qPrintable(hash));
        // Splitting on '$' gives scheme, count, salt and key at indexes 0 to 3.
        const QStringList campos = hash.split(QLatin1Char('$'));
        const QByteArray sal = QByteArray::fromBase64(campos.at(2).toLatin1());
        QCOMPARE(sal.size(), 16);
        // The key is PBKDF2-HMAC-SHA-256 of the password's UTF-8 with that salt, checked through Qt alone.
        QCOMPARE(QByteArray::fromBase64(campos.at(3).toLatin1()).toHex(),
                 DerivacaoChave::pbkdf2Sha256Qt(QByteArrayLiteral("s3nha forte"), sal, 210000, 32).toHex());
    }

    void doisSaisDiferentes()
    {
        // The same password set twice must give two different salts, so the salt is drawn fresh on
        // each call.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("mesma senha")));
        const QString primeiro = hashGuardado();
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("mesma senha")));
        const QString segundo = hashGuardado();
        QVERIFY(primeiro != segundo);
        QVERIFY(primeiro.section(QLatin1Char('$'), 2, 2) != segundo.section(QLatin1Char('$'), 2, 2));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("mesma senha")));
        // Putting the first hash back still verifies, which shows the salt used for checking is
        // the one inside the stored hash.
        guardarHash(primeiro);
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("mesma senha")));
    }

    // Verification reads the count from the hash, so hashes of another count stay valid.
    void contagemGuardada_data()
    {
        QTest::addColumn<int>("iteracoes");
        QTest::newRow("1") << 1;
        QTest::newRow("1000") << 1000;
        QTest::newRow("300000") << 300000;
        // The upper limit itself must still be accepted; the row with one more is refused in
        // hashesEstragados.
        QTest::newRow("o maximo aceito") << AuthSistema::maximoIteracoes;
    }
    void contagemGuardada()
    {
        QFETCH(int, iteracoes);
        CfgApp::salvar(QStringLiteral("acesso_login"), QStringLiteral("ana"));
        // A fixed salt keeps the hash reproducible; only the count varies between rows.
        guardarHash(hashFeitoAMao(QStringLiteral("senha boa"), QByteArray(16, '\x5a'), iteracoes));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("senha boa")));
        QString erro;
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("senha ruim"), &erro));
        QCOMPARE(erro, QStringLiteral("Login ou senha incorretos."));
    }

    // Two outcomes are pinned: a string that does not split into four '$' fields with the exact
    // lowercase scheme reads as "not configured", while a well-formed hash with a bad count or key
    // length reads as a wrong login or password.
    void hashesEstragados_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("erro");
        const QString naoConfigurado = QStringLiteral("O login ainda não foi configurado.");
        const QString incorretos = QStringLiteral("Login ou senha incorretos.");
        const QString bom = hashFeitoAMao(QStringLiteral("senha boa"), QByteArray(16, '\x11'), 10);
        const QStringList c = bom.split(QLatin1Char('$'));
        // Only three fields: scheme, count 10 and the salt, with no key.
        QTest::newRow("tres campos") << QStringLiteral("pbkdf2-sha256$10$") + c.at(2) << naoConfigurado;
        QTest::newRow("cinco campos") << bom + QStringLiteral("$") << naoConfigurado;
        // The scheme is the first 13 characters; the uppercase copy must be refused, so the scheme
        // check is case sensitive.
        QTest::newRow("esquema em maiusculas") << QString(bom).replace(0, 13, QStringLiteral("PBKDF2-SHA256"))
                                               << naoConfigurado;
        QTest::newRow("outro esquema") << QString(bom).replace(0, 13, QStringLiteral("pbkdf2-sha512")) << naoConfigurado;
        // A one-field string with no '$' at all.
        QTest::newRow("vazio") << QStringLiteral("x") << naoConfigurado;
        QTest::newRow("contagem zero") << QStringList{c.at(0), "0", c.at(2), c.at(3)}.join('$') << incorretos;
        QTest::newRow("contagem negativa") << QStringList{c.at(0), "-10", c.at(2), c.at(3)}.join('$') << incorretos;
        QTest::newRow("contagem em letras") << QStringList{c.at(0), "dez", c.at(2), c.at(3)}.join('$') << incorretos;
        // This is 10 above 2^32, so a reader that wrapped to 32 bits would get the valid count 10;
        // the row requires a refusal instead.
        QTest::newRow("contagem alem de 32 bits")
            << QStringList{c.at(0), "4294967306", c.at(2), c.at(3)}.join('$') << incorretos;
        // A damaged count within 32 bits: read as it stands, two billion rounds would keep the login busy for hours.
        QTest::newRow("contagem de dois bilhoes")
            << QStringList{c.at(0), "2000000000", c.at(2), c.at(3)}.join('$') << incorretos;
        // One past maximoIteracoes is refused, while the row with maximoIteracoes is accepted,
        // fixing the limit at that exact value.
        QTest::newRow("contagem um acima do maximo")
            << QStringList{c.at(0), QString::number(AuthSistema::maximoIteracoes + 1), c.at(2), c.at(3)}.join('$')
            << incorretos;
        // Keys of 31 and 33 bytes are refused; only the 32-byte length passes.
        QTest::newRow("chave curta") << QStringList{c.at(0), c.at(1), c.at(2), QByteArray(31, 'k').toBase64()}.join('$')
                                     << incorretos;
        QTest::newRow("chave longa") << QStringList{c.at(0), c.at(1), c.at(2), QByteArray(33, 'k').toBase64()}.join('$')
                                     << incorretos;
        // An empty fourth field still makes four fields, so it fails as a wrong password rather
        // than as unconfigured.
        QTest::newRow("chave vazia") << QStringList{c.at(0), c.at(1), c.at(2), QString()}.join('$') << incorretos;
    }
    void hashesEstragados()
    {
        QFETCH(QString, hash);
        QFETCH(QString, erro);
        CfgApp::salvar(QStringLiteral("acesso_login"), QStringLiteral("ana"));
        guardarHash(hash);
        // The login still counts as on: the reset is the way out.
        QVERIFY(AuthSistema::loginLigado());
        QString obtido;
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("senha boa"), &obtido));
        QCOMPARE(obtido, erro);
    }

    // The login is matched ignoring case and surrounding whitespace, tab included; the password
    // must match exactly, including case and every space.
    void loginSemCasoESemEspacos_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("igual") << "Caixa Um" << "Abc 123" << true;
        QTest::newRow("minusculas") << "caixa um" << "Abc 123" << true;
        QTest::newRow("maiusculas com espacos") << "  CAIXA UM\t" << "Abc 123" << true;
        QTest::newRow("outro login") << "caixa dois" << "Abc 123" << false;
        QTest::newRow("senha em minusculas") << "Caixa Um" << "abc 123" << false;
        QTest::newRow("senha com espaco a mais") << "Caixa Um" << "Abc 123 " << false;
        QTest::newRow("senha sem o espaco") << "Caixa Um" << "Abc123" << false;
        QTest::newRow("senha vazia") << "Caixa Um" << "" << false;
    }
    void loginSemCasoESemEspacos()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(bool, aceito);
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa Um"), QStringLiteral("Abc 123")));
        QString erro = QStringLiteral("intocado");
        QCOMPARE(AuthSistema::verificarCredenciais(login, senha, &erro), aceito);
        // On success the error text stays untouched; on any refusal it is the single
        // wrong-credentials message, which does not tell which of the two was wrong.
        QCOMPARE(erro, aceito ? QStringLiteral("intocado") : QStringLiteral("Login ou senha incorretos."));
    }

    // A login blank after trimming is refused first; the password length counts spaces, so three
    // spaces fail with the length message, not the blank one.
    void definirRecusa_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("erro");
        QTest::newRow("login vazio") << "" << "1234" << "O login não pode ficar em branco.";
        QTest::newRow("login so de espacos") << "   \t " << "1234" << "O login não pode ficar em branco.";
        QTest::newRow("tres caracteres") << "ana" << "abc" << "A senha precisa ter pelo menos 4 caracteres.";
        QTest::newRow("vazia") << "ana" << "" << "A senha precisa ter pelo menos 4 caracteres.";
        QTest::newRow("tres espacos") << "ana" << "   " << "A senha precisa ter pelo menos 4 caracteres.";
    }
    void definirRecusa()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(QString, erro);
        QString obtido;
        QVERIFY(!AuthSistema::definirCredenciais(login, senha, &obtido));
        QCOMPARE(obtido, erro);
        // A refused call must store nothing, so the login stays off and no hash is left behind.
        QVERIFY(!AuthSistema::loginLigado());
        QCOMPARE(hashGuardado(), QString());
        // Without an error pointer it still refuses.
        QVERIFY(!AuthSistema::definirCredenciais(login, senha));
    }

    void quatroEspacosServem()
    {
        // Four spaces are a valid password: the password is neither trimmed nor checked for
        // blankness.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("    ")));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("    ")));
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("   ")));
        // Four UTF-16 code units: one emoji is two.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("😀😀")));
        // Each emoji is a surrogate pair, so two of them reach the four-unit minimum.
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("😀😀")));
    }

    void trocaSubstituiOAnterior()
    {
        // A second call replaces both login and hash; the old login and the old password both stop
        // working.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("primeira")));
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("bia"), QStringLiteral("segunda")));
        QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("bia"));
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("primeira")));
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("bia"), QStringLiteral("primeira")));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("bia"), QStringLiteral("segunda")));
    }

    // A write that does not stick is caught by the read-back.
    void gravacaoQueFalha()
    {
        QSqlQuery q;
        // Renaming the settings table makes the write fail on the default connection.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE cfg_app RENAME TO cfg_app_fora")));
        QString erro;
        QVERIFY(!AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234"), &erro));
        QCOMPARE(erro, QStringLiteral("Não foi possível gravar no banco de dados."));
        // The table is restored before loginLigado is read, so the check sees the real table and
        // shows no partial credentials were kept.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE cfg_app_fora RENAME TO cfg_app")));
        QVERIFY(!AuthSistema::loginLigado());
    }

    void desligar()
    {
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234")));
        // Clearing removes both the login and the hash, after which verification reports the login
        // as not configured.
        AuthSistema::desligar();
        QVERIFY(!AuthSistema::loginLigado());
        QCOMPARE(AuthSistema::loginAtual(), QString());
        QCOMPARE(hashGuardado(), QString());
        QString erro;
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("1234"), &erro));
        QCOMPARE(erro, QStringLiteral("O login ainda não foi configurado."));
    }

    // A missing, empty, non-integer or out-of-32-bit value falls back to 10; integers are clamped
    // to 1 through 120, so "500" gives 120 and "0" or "-4" gives 1. "4294967297" is 2^32 + 1 and
    // gives 10, not 1.
    void minutosLidos_data()
    {
        QTest::addColumn<QString>("guardado");   // "<ausente>" for no key
        QTest::addColumn<int>("minutos");
        QTest::newRow("ausente") << "<ausente>" << 10;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negativo") << "-4" << 1;
        QTest::newRow("um") << "1" << 1;
        QTest::newRow("sete") << "7" << 7;
        QTest::newRow("cento e vinte") << "120" << 120;
        QTest::newRow("quinhentos") << "500" << 120;
        QTest::newRow("texto") << "dez" << 10;
        QTest::newRow("vazio") << "" << 10;
        QTest::newRow("decimal") << "2.5" << 10;
        QTest::newRow("alem de 32 bits") << "4294967297" << 10;
    }
    void minutosLidos()
    {
        QFETCH(QString, guardado);
        QFETCH(int, minutos);
        if (guardado != QStringLiteral("<ausente>"))
            CfgApp::salvar(QStringLiteral("bloqueio_minutos"), guardado);
        QCOMPARE(AuthSistema::bloqueioMinutos(), minutos);
    }

    // With no key the lock is on; otherwise only the exact text "1" turns it on, so " 1" and
    // "true" read as off.
    void bloqueioLigadoLido_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<bool>("ligado");
        QTest::newRow("ausente") << "<ausente>" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("1 com espaco") << " 1" << false;
    }
    void bloqueioLigadoLido()
    {
        QFETCH(QString, guardado);
        QFETCH(bool, ligado);
        if (guardado != QStringLiteral("<ausente>"))
            CfgApp::salvar(QStringLiteral("bloqueio_ativo"), guardado);
        QCOMPARE(AuthSistema::bloqueioLigado(), ligado);
    }

    // Minutes are clamped to the same 1 to 120 range before storing, and they are stored even when
    // the lock is off: 0 and -3 become "1", 999 becomes "120".
    void salvarBloqueio_data()
    {
        QTest::addColumn<bool>("ligado");
        QTest::addColumn<int>("minutos");
        QTest::addColumn<QString>("ativoGuardado");
        QTest::addColumn<QString>("minutosGuardados");
        QTest::newRow("ligado com 0") << true << 0 << "1" << "1";
        QTest::newRow("desligado com 999") << false << 999 << "0" << "120";
        QTest::newRow("ligado com 45") << true << 45 << "1" << "45";
        QTest::newRow("negativo") << true << -3 << "1" << "1";
    }
    void salvarBloqueio()
    {
        QFETCH(bool, ligado);
        QFETCH(int, minutos);
        QFETCH(QString, ativoGuardado);
        QFETCH(QString, minutosGuardados);
        AuthSistema::salvarBloqueio(ligado, minutos);
        QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_ativo")), ativoGuardado);
        QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_minutos")), minutosGuardados);
        QCOMPARE(AuthSistema::bloqueioLigado(), ligado);
    }

    void comparacaoEmTempoConstante_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("iguais");
        QTest::newRow("iguais") << QByteArray(32, 'x') << QByteArray(32, 'x') << true;
        QTest::newRow("vazias") << QByteArray() << QByteArray() << true;
        // Arrays of equal length differing only in the first or last byte; 0x01 and 0x81 differ in
        // a single high bit.
        QTest::newRow("primeiro byte") << QByteArray("\x01" "bcd") << QByteArray("\x02" "bcd") << false;
        QTest::newRow("ultimo byte") << QByteArray("abc\x01") << QByteArray("abc\x81") << false;
        QTest::newRow("tamanhos") << QByteArray("abc") << QByteArray("abcd") << false;
        QTest::newRow("prefixo vazio") << QByteArray() << QByteArray("a") << false;
    }
    void comparacaoEmTempoConstante()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, iguais);
        QCOMPARE(AuthSistema::iguaisEmTempoConstante(a, b), iguais);
        // Both argument orders are checked; two empty arrays are equal and different lengths are
        // never equal.
        QCOMPARE(AuthSistema::iguaisEmTempoConstante(b, a), iguais);
    }

    void descricaoParaABiblioteca()
    {
        // The product description is reset to a default first, so every field checked below must
        // come from configurarModuloAcesso.
        BrivelAcesso::configurar(BrivelAcesso::Produto());
        AuthSistema::configurarModuloAcesso();
        const BrivelAcesso::Produto &p = BrivelAcesso::produto();
        QCOMPARE(p.nome, QStringLiteral("Tarvela"));
        QCOMPARE(p.suporte, QStringLiteral("Fale com o suporte: ") + Enderecos::emailSuporte + QStringLiteral("."));
        QCOMPARE(p.origemDoEmail, QStringLiteral("do seu Meu cadastro"));
        QVERIFY(p.sessaoAberta.isEmpty() && p.avisoRedefinicao.isEmpty() && p.notaPosRedefinicao.isEmpty()
                && p.dicaEsqueci.isEmpty() && p.dicaFechar.isEmpty());
        QCOMPARE(BrivelAcesso::oQueFicaAberto(), QStringLiteral("Tarvela"));
        // Every callback the test uses is set; aoBloquear alone is left empty.
        QVERIFY(p.loginAtual && p.verificarCredenciais && p.definirCredenciais && p.tokenApi && p.podeRedefinir
                && p.requisitar && p.minutosBloqueio && p.bloqueioAtivo);
        QVERIFY(!p.aoBloquear);
        // The reset check accepts a null argument and returns true.
        QVERIFY(p.podeRedefinir(nullptr));

        // The callbacks read the settings afresh.
        QCOMPARE(p.loginAtual(), QString());
        QVERIFY(!p.bloqueioAtivo());
        // With no lock setting stored, the callback gives the same default of 10 as
        // bloqueioMinutos.
        QCOMPARE(p.minutosBloqueio(), 10);
        QVERIFY(p.definirCredenciais(QStringLiteral("Ana"), QStringLiteral("1234"), nullptr));
        QCOMPARE(p.loginAtual(), QStringLiteral("Ana"));
        QVERIFY(p.verificarCredenciais(QStringLiteral("ana"), QStringLiteral("1234"), nullptr));
        // The callbacks read the settings on each call: the lock turns on once a login exists,
        // with the lock setting still at its default.
        QVERIFY(p.bloqueioAtivo());
        AuthSistema::salvarBloqueio(false, 3);
        QVERIFY(!p.bloqueioAtivo());
        AuthSistema::salvarBloqueio(true, 3);
        QVERIFY(p.bloqueioAtivo());
        QCOMPARE(p.minutosBloqueio(), 3);
        AuthSistema::desligar();
        // After the login is cleared the lock reads as off even though the last stored lock
        // setting was on.
        QVERIFY(!p.bloqueioAtivo());
        QCOMPARE(p.tokenApi(), QString());
        ApiHttp::gravarToken(QStringLiteral("tk_x"));
        QCOMPARE(p.tokenApi(), QStringLiteral("tk_x"));
        BrivelAcesso::BloqueioInatividade::instancia()->recarregar();
    }

    // The library's request goes through the service client: POST, the token, the body; the
    // reply's status and object come back.
    void requisicaoPeloCliente()
    {
        // The environment provides the network manager rede and the fake service servico that
        // records requests and serves queued replies.
        Testes::ComServico ambiente;
        QVERIFY(ambiente.pronto());
        AuthSistema::configurarModuloAcesso();
        const BrivelAcesso::Produto &p = BrivelAcesso::produto();

        // No token: nothing is sent and the reply comes at once.
        int status = -1;
        QJsonObject objeto;
        // Without a stored token the callback runs before requisitar returns, with status 401 and
        // the token_ausente error, and nothing reaches the service.
        p.requisitar(&ambiente.rede, QStringLiteral("/v1/vantiro/senha/solicitar"), QJsonObject(),
                     [&](int s, const QJsonObject &o) {
                         status = s;
                         objeto = o;
                     });
        QCOMPARE(status, 401);
        QCOMPARE(objeto.value("erro").toString(), QStringLiteral("token_ausente"));
        QCOMPARE(ambiente.servico.quantidade(), 0);

        // Registering stores a token; the requests it made are then cleared so ultimo() returns
        // the request under test.
        QVERIFY(Testes::cadastrar());
        ambiente.servico.limparPedidos();
        // A 418 reply with a message field is queued for the confirm path, so the callback must
        // pass through an error status and its object as received.
        ambiente.servico.enfileirar(Testes::ServicoFalso::caminhoSenhaConfirmar(),
                                    Testes::ServicoFalso::erro(418, "bule", {{"mensagem", "sou um bule"}}));
        status = -1;
        int chamadas = 0;
        p.requisitar(&ambiente.rede, QStringLiteral("/v1/vantiro/senha/confirmar"), QJsonObject{{"codigo", "123456"}},
                     [&](int s, const QJsonObject &o) {
                         ++chamadas;
                         status = s;
                         objeto = o;
                     });
        // The reply arrives asynchronously, so the event loop runs until the callback fires, for
        // at most ten seconds.
        QVERIFY(QTest::qWaitFor([&] { return chamadas == 1; }, 10000));
        QCOMPARE(status, 418);
        QCOMPARE(objeto.value("mensagem").toString(), QStringLiteral("sou um bule"));
        const Testes::PedidoRecebido pedido = ambiente.servico.ultimo();
        QCOMPARE(pedido.metodo, QByteArray("POST"));
        QCOMPARE(pedido.caminho, QByteArray("/v1/vantiro/senha/confirmar"));
        QCOMPARE(pedido.cabecalho("Authorization"), "Bearer " + ApiHttp::tokenApi().toUtf8());
        // The body is the request object serialized as compact JSON.
        QCOMPARE(pedido.corpo, QByteArray("{\"codigo\":\"123456\"}"));
        // A short extra wait shows the callback is not called a second time for the same reply.
        QTest::qWait(50);
        QCOMPARE(chamadas, 1);
    }
};

// Creates the application object the Qt SQL and network classes need, then runs every private slot
// in order, with init before each.
QTEST_MAIN(TestAuthSistema)
#include "test_auth_sistema.moc"

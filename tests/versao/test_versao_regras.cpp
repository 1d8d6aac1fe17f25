// The update library's plain decisions: versions, documents, texts, the site origin, the process flags.
#include "sem_site_real.h"
#include "instalador.h"
#include "processo_destacado.h"
#include "site_download_falso.h"
#include "versao_regras.h"
#include "versao_site.h"
#include "versao_tempos.h"

#include <QTest>

using BrivelVersao::Programa;
namespace Regras = BrivelVersao::Regras;
namespace Site = BrivelVersao::Site;

namespace {

Programa tarvela(const QString &versao = QStringLiteral("0.1.4"))
{
    return {QStringLiteral("tarvela"), QStringLiteral("Tarvela"), versao};
}

} // namespace

class TestVersaoRegras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These cases look at the real site's address itself; nothing here goes to the network.
    void init()
    {
        // init runs before every test function, so each case starts from the production origin
        // even if an earlier case switched to a local one and then failed before switching back.
        Site::usarOrigemReal();
    }
    void cleanup()
    {
        // QTest calls cleanup after every test function, failed ones included.
        Testes::semSiteReal();
    }

    // The rows expect a segment-by-segment numeric comparison: with the running version at 0.1.4,
    // "0.1.10" is newer because 10 > 4 as numbers, even though "1" < "4" as text.
    void comparacao_data()
    {
        QTest::addColumn<QString>("publicada");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<bool>("maisNova");

        // Each row is one call: does "publicada" count as newer than "atual"?
        QTest::newRow("0.1.10 > 0.1.4, em números") << "0.1.10" << "0.1.4" << true;
        QTest::newRow("a mesma") << "0.1.4" << "0.1.4" << false;
        QTest::newRow("mais velha") << "0.1.3" << "0.1.4" << false;
        QTest::newRow("0.2 > 0.1.99") << "0.2" << "0.1.99" << true;
        // An extra segment makes a version newer even when it is zero, so 1.2.0 beats 1.2 and the
        // reverse row is false.
        QTest::newRow("1.2.0 > 1.2") << "1.2.0" << "1.2" << true;
        QTest::newRow("1.2 < 1.2.0") << "1.2" << "1.2.0" << false;
        // Either side being empty, non-numeric or prefixed with "v" makes the answer false, so a
        // broken value never offers an update.
        QTest::newRow("versão rodando vazia") << "9.9" << "" << false;
        QTest::newRow("publicada vazia") << "" << "0.1.4" << false;
        QTest::newRow("publicada sem número") << "nova" << "0.1.4" << false;
        QTest::newRow("rodando sem número") << "0.1.5" << "dev" << false;
        QTest::newRow("com v na frente") << "v9.0" << "0.1.4" << false;
        QTest::newRow("negativa") << "-1.0" << "0.1.4" << false;
        // Reading stops at the first non-numeric segment, so 0.1.x.9 is read as 0.1, which is
        // older than 0.1.4.
        QTest::newRow("segmento não numérico corta o resto") << "0.1.x.9" << "0.1.4" << false;
        // A suffix after the digits is dropped, so 0.2-beta is read as 0.2, which is newer than
        // 0.1.4.
        QTest::newRow("sufixo depois dos números") << "0.2-beta" << "0.1.4" << true;
        // Leading zeros are ignored: 0.01.10 reads as 0.1.10, which beats 0.1.4, while 00.1.04
        // equals 0.1.4 and so is not newer.
        QTest::newRow("zeros à esquerda: 0.01.10 > 0.1.4") << "0.01.10" << "0.1.4" << true;
        QTest::newRow("zeros à esquerda: 00.1.04 = 0.1.4") << "00.1.04" << "0.1.4" << false;
        // A segment too large to be held is rejected outright rather than being clipped and then
        // compared.
        QTest::newRow("número grande demais") << "99999999999.0" << "0.1.4" << false;
    }

    void comparacao()
    {
        QFETCH(QString, publicada);
        QFETCH(QString, atual);
        QFETCH(bool, maisNova);
        QCOMPARE(Regras::maisNova(publicada, atual), maisNova);
    }

    // podeVerificar allows a check only when the network is up, no check is already running, the
    // program name is not empty, and the running version has a number.
    void quandoVerificar_data()
    {
        QTest::addColumn<bool>("temRede");
        QTest::addColumn<bool>("emAndamento");
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<bool>("pode");

        QTest::newRow("tudo certo") << true << false << "tarvela" << "0.1.4" << true;
        QTest::newRow("sem rede") << false << false << "tarvela" << "0.1.4" << false;
        QTest::newRow("uma já em andamento") << true << true << "tarvela" << "0.1.4" << false;
        QTest::newRow("sem programa") << true << false << "" << "0.1.4" << false;
        QTest::newRow("versão vazia") << true << false << "tarvela" << "" << false;
        QTest::newRow("versão sem número") << true << false << "tarvela" << "beta" << false;
    }

    void quandoVerificar()
    {
        QFETCH(bool, temRede);
        QFETCH(bool, emAndamento);
        QFETCH(QString, programa);
        QFETCH(QString, versao);
        QFETCH(bool, pode);
        // The display name stays fixed because none of the rows depends on it.
        QCOMPARE(Regras::podeVerificar(temRede, emAndamento, {programa, QStringLiteral("Tarvela"), versao}), pode);
    }

    // lerDocumento is always given the program at 0.1.4; when nothing is new, the rows expect both
    // the version and the notes to come back empty.
    void documento_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QString>("notas");

        QTest::newRow("mais nova, com notas")
            << Testes::documentoVersao("tarvela", "0.1.10", "Relatório mais rápido.") << true << "0.1.10"
            << "Relatório mais rápido.";
        QTest::newRow("mais nova, sem notas") << Testes::documentoVersao("tarvela", "0.2") << true << "0.2" << "";
        // The version is returned exactly as written in the document, "0.02.0" rather than
        // "0.2.0", even though the comparison treats the two the same.
        QTest::newRow("versão como veio") << Testes::documentoVersao("tarvela", "0.02.0") << true << "0.02.0" << "";
        QTest::newRow("a mesma") << Testes::documentoVersao("tarvela", "0.1.4", "x") << false << "" << "";
        // The program name and the system must match exactly, letter case included, and a document
        // with no system field is rejected.
        QTest::newRow("programa com outra caixa") << Testes::documentoVersao("Tarvela", "0.2") << false << "" << "";
        QTest::newRow("outro programa") << Testes::documentoVersao("lumarca", "9.0") << false << "" << "";
        QTest::newRow("outro sistema")
            << Testes::documentoVersao("tarvela", "0.2", QString(), "linux") << false << "" << "";
        QTest::newRow("sistema com outra caixa")
            << Testes::documentoVersao("tarvela", "0.2", QString(), "Windows") << false << "" << "";
        QTest::newRow("sem sistema") << QByteArray(R"({"programa":"tarvela","versao":"0.2"})") << false << ""
                                     << "";
        // A version stored as a JSON number rather than a string is rejected.
        QTest::newRow("versão não é texto")
            << QByteArray(R"({"programa":"tarvela","sistema":"windows","versao":2})") << false << "" << "";
        QTest::newRow("versão sem número") << Testes::documentoVersao("tarvela", "nova") << false << "" << "";
        // Notes that are not a string do not reject the document: the update is still offered,
        // with empty notes.
        QTest::newRow("notas não são texto")
            << QByteArray(R"({"programa":"tarvela","sistema":"windows","versao":"0.2","notas":["a"]})") << true
            << "0.2" << "";
        // A top-level array, HTML or an empty body all give "nothing new" instead of an error.
        QTest::newRow("lista em vez de objeto") << QByteArray(R"([{"programa":"tarvela"}])") << false << "" << "";
        QTest::newRow("não é JSON") << QByteArray("<html>manutenção</html>") << false << "" << "";
        QTest::newRow("vazio") << QByteArray() << false << "" << "";
    }

    void documento()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, novo);
        QFETCH(QString, versao);
        QFETCH(QString, notas);
        // tarvela() with no argument supplies the running version 0.1.4 that every row is compared
        // against.
        const Regras::Anuncio anuncio = Regras::lerDocumento(corpo, tarvela());
        QCOMPARE(anuncio.novo, novo);
        QCOMPARE(anuncio.versao, versao);
        QCOMPARE(anuncio.notas, notas);
    }

    void textos()
    {
        // The document path is the program name placed between the fixed "/baixar/" prefix and the
        // "/ultima-windows.json" suffix.
        QCOMPARE(Regras::caminhoDocumento("tarvela"), QStringLiteral("/baixar/tarvela/ultima-windows.json"));
        QCOMPARE(Regras::textoBotao("0.1.10"), QStringLiteral("⬆ Versão 0.1.10 disponível"));
        QCOMPARE(Regras::dicaBotao("0.1.4", "Relatório mais rápido."),
                 QStringLiteral("Você está na versão 0.1.4.\nNovidades: Relatório mais rápido.\nClique para atualizar."));
        // With empty notes, the whole "Novidades" line is left out of the tooltip, not printed
        // empty.
        QCOMPARE(Regras::dicaBotao("0.1.4", ""), QStringLiteral("Você está na versão 0.1.4.\nClique para atualizar."));
        // Placeholders inside the values stay as typed.
        QCOMPARE(Regras::dicaBotao("%2", "100%1"),
                 QStringLiteral("Você está na versão %2.\nNovidades: 100%1\nClique para atualizar."));
        QCOMPARE(Regras::textoPergunta(tarvela(), "0.1.10"),
                 QStringLiteral("Há uma versão nova do Tarvela: 0.1.10 (você está na 0.1.4)."));
        const QString pedido = QStringLiteral(
            "Para atualizar, o Tarvela fecha e o atualizador abre. Antes de trocar os arquivos, ele guarda uma cópia dos "
            "seus dados (db e db-backup) na pasta copias.\n\nAtualizar agora?");
        // The informative text is the fixed request on its own; when notes are present, they come
        // first as "Novidades: …", followed by a blank line.
        QCOMPARE(Regras::textoInformativo("Tarvela", ""), pedido);
        QCOMPARE(Regras::textoInformativo("Tarvela", "Mais rápido."), QStringLiteral("Novidades: Mais rápido.\n\n") + pedido);
        QCOMPARE(Regras::estiloBotao("#1a2b3c"),
                 QStringLiteral("QPushButton { font-weight: bold; color: #1a2b3c; border: none; background: "
                                "transparent; padding: 2px 8px; }QPushButton:hover { text-decoration: underline; }"));
        // The folder gets "/instalador/" appended and the host gets "/baixar/<program>" appended,
        // so the user is told both where the updater was looked for and where to download it by
        // hand.
        QCOMPARE(Regras::mensagemSemAtualizador("/opt/tarvela", "downloads.brivel.com.br", "tarvela"),
                 QStringLiteral("Não encontrei o atualizador em:\n/opt/tarvela/instalador/\n\nBaixe a versão nova em "
                                "downloads.brivel.com.br/baixar/tarvela."));
        QCOMPARE(Regras::mensagemNaoAbriu("Tarvela", "/opt/tarvela/instalador/instalador.exe"),
                 QStringLiteral("Não consegui abrir o atualizador sozinho.\n\nFeche o Tarvela e rode, num terminal:\n"
                                "/opt/tarvela/instalador/instalador.exe"));
    }

    // Each updater path is built by appending fixed names to the root it is given; for example,
    // "/p" becomes "/p/instalador/instalador.exe".
    void caminhosDoAtualizador()
    {
        namespace I = BrivelVersao::Instalador;
        QCOMPARE(I::atualizador("/p"), QStringLiteral("/p/instalador/instalador.exe"));
        QCOMPARE(I::anterior("/p"), QStringLiteral("/p/instalador/instalador-anterior.exe"));
        QCOMPARE(I::pastaNova("/p"), QStringLiteral("/p/instalador-novo"));
        QCOMPARE(I::novo("/p"), QStringLiteral("/p/instalador-novo/instalador.exe"));
        const QString pasta = I::pastaDoSistema();
        QVERIFY(QDir::isAbsolutePath(pasta));
        // pastaDoSistema returns an absolute path with forward slashes only, even on Windows.
        QVERIFY(!pasta.contains(QLatin1Char('\\')));
        // The folder is compared as a QDir, not as text, against the running executable's folder,
        // which requires the application object that QTEST_MAIN creates.
        QCOMPARE(QDir(pasta), QDir(QCoreApplication::applicationDirPath()));
    }

    // Each row expects flagsComConsolePropria to clear 0x08000000 and set 0x00000010 while keeping
    // every other bit.
    void flagsDoConsole_data()
    {
        QTest::addColumn<quint32>("antes");
        QTest::addColumn<quint32>("depois");
        QTest::newRow("sem janela vira console nova") << quint32(0x08000000) << quint32(0x00000010);
        // Worked example: 0x08000400 loses 0x08000000, keeping 0x00000400, then gains 0x00000010,
        // giving 0x00000410.
        QTest::newRow("as outras ficam") << quint32(0x08000400) << quint32(0x00000410);
        // Already having the bit and having no bits at all both end at 0x00000010, so the call is
        // idempotent.
        QTest::newRow("já com console") << quint32(0x00000010) << quint32(0x00000010);
        QTest::newRow("nenhuma") << quint32(0) << quint32(0x00000010);
    }

    void flagsDoConsole()
    {
        QFETCH(quint32, antes);
        QFETCH(quint32, depois);
        QCOMPARE(BrivelVersao::Processo::flagsComConsolePropria(antes), depois);
    }

    void siteReal()
    {
        QCOMPARE(QString::fromLatin1(Site::base), QStringLiteral("https://downloads.brivel.com.br"));
        QCOMPARE(Site::host(), QStringLiteral("downloads.brivel.com.br"));
        QCOMPARE(Site::enderecoDocumento("tarvela"),
                 QUrl(QStringLiteral("https://downloads.brivel.com.br/baixar/tarvela/ultima-windows.json")));
        // A default-constructed Tempos holds the production timings: a 20000 ms (20 s) first
        // check, a 43200000 ms (12 h) interval and a 20000 ms transfer limit.
        const BrivelVersao::Tempos reais;
        QCOMPARE(reais.primeiraVerificacaoMs, 20000);
        QCOMPARE(reais.intervaloMs, 43200000);
        QCOMPARE(reais.limiteTransferenciaMs, 20000);
        // tempos() is checked as well, so the timings actually in use report the same 12-hour
        // interval here.
        QCOMPARE(BrivelVersao::tempos().intervaloMs, 43200000);
    }

    // The rows expect a test origin to be accepted only for plain http to a loopback host (any
    // 127.x address, localhost or ::1), with no user, no query and no path beyond "/".
    void origemDeTeste_data()
    {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("127.0.0.1 com porta") << "http://127.0.0.1:8123" << true;
        QTest::newRow("outro 127.x") << "http://127.5.6.7:80" << true;
        QTest::newRow("localhost") << "http://localhost:9000/" << true;
        QTest::newRow("::1") << "http://[::1]:9000" << true;
        QTest::newRow("https") << "https://127.0.0.1:8123" << false;
        QTest::newRow("outro host") << "http://downloads.brivel.com.br" << false;
        QTest::newRow("rede local") << "http://192.168.0.10:8080" << false;
        QTest::newRow("com caminho") << "http://127.0.0.1:8123/baixar" << false;
        QTest::newRow("com usuário") << "http://x@127.0.0.1:8123" << false;
        QTest::newRow("com consulta") << "http://127.0.0.1:8123?a=1" << false;
        QTest::newRow("arquivo") << "file:///tmp" << false;
        QTest::newRow("vazia") << "" << false;
    }

    // Each row both calls usarOrigemDeTeste and checks which origin then applies.
    void origemDeTeste()
    {
        QFETCH(QString, origem);
        QFETCH(bool, aceita);
        QCOMPARE(Site::usarOrigemDeTeste(QUrl(origem)), aceita);
        // A rejected origin leaves the production base in force, so the expected host and port
        // come from Site::base in that case.
        const QUrl esperado = aceita ? QUrl(origem) : QUrl(QString::fromLatin1(Site::base));
        QCOMPARE(Site::origem().host(), esperado.host());
        QCOMPARE(Site::origem().port(), esperado.port());
        // Switching origin changes only the host and port, never the document path.
        QCOMPARE(Site::enderecoDocumento("tarvela").path(), QStringLiteral("/baixar/tarvela/ultima-windows.json"));
        // The row restores the production origin itself and confirms it, independently of init.
        Site::usarOrigemReal();
        QCOMPARE(Site::origem(), QUrl(QString::fromLatin1(Site::base)));
    }
};

// QTEST_MAIN supplies main and the application object that applicationDirPath needs.
QTEST_MAIN(TestVersaoRegras)
#include "test_versao_regras.moc"

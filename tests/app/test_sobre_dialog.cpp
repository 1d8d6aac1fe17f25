/*
 * Exercises the about dialog: the header label's text and links, the component list, the button
 * tooltips, and the licence, about-Qt and close buttons. Before each case, init clears the test
 * data and initializes the local database, so every case starts from a fresh store;
 * cleanupTestCase clears it once more at the end. LicencasAfastadas is a scope guard: it moves the
 * licence folder beside the test program out of the way for the one case that needs it missing,
 * and its destructor puts it back. Cases that open a modal box register a handler with
 * Testes::aoAbrirModal before the click that opens it; the handler reads the box and closes it.
 */
#include "sem_site_real.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "pasta_programa.h"
#include "sobre_dialog.h"
#include "urls_abertas.h"
#include "versao_site.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace {

// The same path is used by the guard, by the missing-folder message check and by the comparison
// with the URL that gets opened.
QString pastaLicencas()
{
    return Testes::pastaDoPrograma() + QStringLiteral("/licencas");
}

// The build puts the licence texts beside this test program, as beside the real one; a case
// that needs the folder gone moves it aside and puts it back when it ends, passed or failed.
class LicencasAfastadas
{
public:
    // The folder becomes a sibling named with a "-fora" suffix (see fora). The rename's result is
    // not checked here; the case checks afterwards that the folder is gone.
    LicencasAfastadas() { QDir().rename(pastaLicencas(), fora()); }
    ~LicencasAfastadas()
    {
        // The folder is restored only when nothing exists at the original path, so a folder that
        // reappeared during the case is not replaced.
        if (!QFileInfo::exists(pastaLicencas()))
            QDir().rename(fora(), pastaLicencas());
    }

private:
    static QString fora() { return pastaLicencas() + QStringLiteral("-fora"); }
};

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSobreDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase()
    {
        Testes::limparDados();
    }

    void conteudo()
    {
        SobreDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Sobre o Tarvela"));
        QCOMPARE(d.minimumSize(), QSize(560, 480));
        // The header is pinned in three pieces: a fixed start, the download link somewhere in the
        // middle, and a fixed end.
        const QString cabecalho = d.findChild<QLabel *>(QStringLiteral("cabecalho"))->text();
        QVERIFY(cabecalho.startsWith(QStringLiteral(
            "<h2 style='margin-bottom:2px'>Tarvela &nbsp;<span style='background-color:#2f9e44; color:#ffffff; "
            "font-size:13px;'>&nbsp;Gratuito&nbsp;</span></h2>Consulta de crédito pelo SPC Brasil, com o seu "
            "operador da CDL.<br>Versão 0.1.4 · banco de dados v1<br>Um produto <b>Brivel</b> · <a href='")));
        QVERIFY(cabecalho.contains(QStringLiteral(
            "<a href='https://downloads.brivel.com.br/baixar/tarvela/'>downloads.brivel.com.br/baixar/tarvela</a>")));
        QVERIFY(cabecalho.endsWith(QStringLiteral(
            "<br><span style='font-size:11px'>SPC Brasil é marca da CNDL. O Tarvela não é um produto do SPC: ele usa "
            "o acesso por WebService que a CDL libera ao seu operador.</span>")));
        QVERIFY(d.findChild<QLabel *>(QStringLiteral("cabecalho"))->openExternalLinks());

        auto *componentes = d.findChild<QTextBrowser *>(QStringLiteral("componentes"));
        QVERIFY(componentes->openExternalLinks());
        const QString texto = componentes->toPlainText();
        // The version is taken from qVersion() at run time, so the expected text follows whichever
        // Qt the test runs against.
        QVERIFY(texto.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())
                               + QStringLiteral(" — interface, rede e banco de dados local")));
        QVERIFY(texto.contains(QStringLiteral("(botão \"Ver licenças\")")));
        QVERIFY(texto.contains(QStringLiteral("SQLite — banco de dados local (incluído no Qt)")));
        QVERIFY(texto.contains(QStringLiteral("No Windows, também acompanham o programa:")));
        QVERIFY(texto.contains(QStringLiteral("opengl32sw.dll")));
        QVERIFY(texto.contains(QStringLiteral("D3Dcompiler_47.dll")));
        // The MSVC run-time that scripts/implantar-windows.ps1 puts beside the program.
        for (const char *dll : {"msvcp140.dll", "vcruntime140.dll", "vcruntime140_1.dll"})
            QVERIFY2(texto.contains(QLatin1String(dll)), dll);

        QCOMPARE(Testes::botao(&d, QStringLiteral("Sobre o Qt"))->toolTip(),
                 QStringLiteral("Informações oficiais do Qt e da licença dele"));
        QCOMPARE(Testes::botao(&d, QStringLiteral("Ver licenças"))->toolTip(),
                 QStringLiteral("Abre a pasta com os textos completos das licenças"));
    }

    // The update check's origin is pointed at loopback before the dialog is built. The header must
    // still show BrivelVersao::Site::base and host(), and must not contain the loopback address.
    void paginaDeDownloadEADoSiteReal()
    {
        // Pointing the update check at a site on this machine never changes what the user is shown.
        QVERIFY(BrivelVersao::Site::usarOrigemDeTeste(QUrl(QStringLiteral("http://127.0.0.1:8123"))));
        SobreDialog d;
        Testes::semSiteReal();
        const QString cabecalho = d.findChild<QLabel *>(QStringLiteral("cabecalho"))->text();
        QVERIFY(cabecalho.contains(QString::fromLatin1(BrivelVersao::Site::base) + QStringLiteral("/baixar/tarvela/'>")
                                   + BrivelVersao::Site::host() + QStringLiteral("/baixar/tarvela</a>")));
        QVERIFY(!cabecalho.contains(QStringLiteral("127.0.0.1")));
    }

    void semPastaDeLicencas()
    {
        LicencasAfastadas afastadas;
        QVERIFY(!QFileInfo::exists(pastaLicencas()));
        Testes::UrlsAbertas abertas;
        SobreDialog d;
        d.show();
        QString titulo, texto;
        // Registered before the click, because the click opens a modal box. The handler copies the
        // box's title and text, then presses OK so the click can return.
        Testes::aoAbrirModal([&](QWidget *caixa) {
            titulo = caixa->windowTitle();
            texto = Testes::textoDaCaixa(caixa);
            Testes::botao(caixa, QStringLiteral("OK"))->click();
        });
        QTest::mouseClick(Testes::botao(&d, QStringLiteral("Ver licenças")), Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Licenças"));
        // The expected path is applicationDirPath() plus "/licencas". The next check also requires
        // that it contains no backslash, so only '/' separators are shown.
        QCOMPARE(texto, QStringLiteral("A pasta \"licencas\" não foi encontrada junto do programa:\n")
                            + QCoreApplication::applicationDirPath() + QStringLiteral("/licencas"));
        QVERIFY(!texto.contains(QLatin1Char('\\')));
        // When the folder is missing, only the message appears and no URL is opened.
        QVERIFY(abertas.urls().isEmpty());
    }

    void comPastaDeLicencas()
    {
        Testes::UrlsAbertas abertas;
        SobreDialog d;
        d.show();
        QTest::mouseClick(Testes::botao(&d, QStringLiteral("Ver licenças")), Qt::LeftButton);
        // Exactly one URL is opened: the licence folder as a local-file URL.
        QCOMPARE(abertas.urls(), QList<QUrl>{QUrl::fromLocalFile(pastaLicencas())});

        // The folder opened holds both full texts, as kept in the repository.
        const QString aberta = abertas.urls().first().toLocalFile();
        const QStringList textos{QStringLiteral("GPL-3.0.txt"), QStringLiteral("LGPL-3.0.txt")};
        // entryList is sorted by name, so the list must equal textos in exactly that order, with
        // no other files present.
        QCOMPARE(QDir(aberta).entryList(QDir::Files, QDir::Name), textos);
        const QByteArray lgpl = bytesDe(aberta + QStringLiteral("/LGPL-3.0.txt"));
        const QByteArray gpl = bytesDe(aberta + QStringLiteral("/GPL-3.0.txt"));
        QVERIFY(lgpl.contains("GNU LESSER GENERAL PUBLIC LICENSE") && lgpl.contains("Version 3, 29 June 2007"));
        QVERIFY(gpl.contains("GNU GENERAL PUBLIC LICENSE") && gpl.contains("Version 3, 29 June 2007"));
        QVERIFY(gpl.contains("END OF TERMS AND CONDITIONS"));
        for (const QString &t : textos)
            QCOMPARE(bytesDe(aberta + QLatin1Char('/') + t), bytesDe(QStringLiteral(TARVELA_LICENCAS_FONTE "/") + t));

        // The program's own build folder has the same copy.
        for (const QString &t : textos)
            QCOMPARE(bytesDe(QStringLiteral(TARVELA_PASTA_APP "/licencas/") + t), bytesDe(aberta + QLatin1Char('/') + t));
    }

    void sobreOQt()
    {
        SobreDialog d;
        d.show();
        QString titulo;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            titulo = caixa->windowTitle();
            caixa->close();
        });
        QTest::mouseClick(Testes::botao(&d, QStringLiteral("Sobre o Qt")), Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Sobre o Qt"));
        // Closing the about-Qt box leaves the about dialog itself open.
        QVERIFY(d.isVisible());
    }

    void fecharSoFecha()
    {
        SobreDialog d;
        d.show();
        QTest::mouseClick(Testes::botao(&d, QStringLiteral("Fechar")), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        // Fechar closes the dialog with an accepted result, not a rejected one.
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestSobreDialog)
#include "test_sobre_dialog.moc"

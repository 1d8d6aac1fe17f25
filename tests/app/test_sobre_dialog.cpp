#include "db_local.h"
#include "dialogo_modal.h"
#include "pasta_programa.h"
#include "sobre_dialog.h"
#include "urls_abertas.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace {

QString pastaLicencas()
{
    return Testes::pastaDoPrograma() + QStringLiteral("/licencas");
}

} // namespace

class TestSobreDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Testes::limparDados();
        QDir(pastaLicencas()).removeRecursively();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase()
    {
        QDir(pastaLicencas()).removeRecursively();
        Testes::limparDados();
    }

    void conteudo()
    {
        SobreDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Sobre o Tarvela"));
        QCOMPARE(d.minimumSize(), QSize(560, 480));
        const QString cabecalho = d.findChild<QLabel *>(QStringLiteral("cabecalho"))->text();
        QVERIFY(cabecalho.startsWith(QStringLiteral(
            "<h2 style='margin-bottom:2px'>Tarvela &nbsp;<span style='background-color:#2f9e44; color:#ffffff; "
            "font-size:13px;'>&nbsp;Gratuito&nbsp;</span></h2>Consulta de crédito pelo SPC Brasil, com o seu "
            "operador da CDL.<br>Versão 0.1.4 · banco de dados v1<br>Um produto <b>Brivel</b> · <a href='")));
        QVERIFY(cabecalho.contains(QStringLiteral("/baixar/tarvela/'>")));
        QVERIFY(cabecalho.endsWith(QStringLiteral(
            "<br><span style='font-size:11px'>SPC Brasil é marca da CNDL. O Tarvela não é um produto do SPC: ele usa "
            "o acesso por WebService que a CDL libera ao seu operador.</span>")));
        QVERIFY(d.findChild<QLabel *>(QStringLiteral("cabecalho"))->openExternalLinks());

        auto *componentes = d.findChild<QTextBrowser *>(QStringLiteral("componentes"));
        QVERIFY(componentes->openExternalLinks());
        const QString texto = componentes->toPlainText();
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

    void semPastaDeLicencas()
    {
        Testes::UrlsAbertas abertas;
        SobreDialog d;
        d.show();
        QString titulo, texto;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            titulo = caixa->windowTitle();
            texto = Testes::textoDaCaixa(caixa);
            Testes::botao(caixa, QStringLiteral("OK"))->click();
        });
        QTest::mouseClick(Testes::botao(&d, QStringLiteral("Ver licenças")), Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Licenças"));
        QCOMPARE(texto, QStringLiteral("A pasta \"licencas\" não foi encontrada junto do programa:\n")
                            + QCoreApplication::applicationDirPath() + QStringLiteral("/licencas"));
        QVERIFY(!texto.contains(QLatin1Char('\\')));
        QVERIFY(abertas.urls().isEmpty());
    }

    void comPastaDeLicencas()
    {
        QVERIFY(QDir().mkpath(pastaLicencas()));
        Testes::UrlsAbertas abertas;
        SobreDialog d;
        d.abrirPastaLicencas();
        QCOMPARE(abertas.urls(), QList<QUrl>{QUrl::fromLocalFile(pastaLicencas())});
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
        QVERIFY(d.isVisible());
    }

    void fecharSoFecha()
    {
        SobreDialog d;
        d.show();
        QTest::mouseClick(Testes::botao(&d, QStringLiteral("Fechar")), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestSobreDialog)
#include "test_sobre_dialog.moc"

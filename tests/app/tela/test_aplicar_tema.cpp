/*
 * Checks that MainWindow::aplicarTema rebuilds the application's look from scratch on each call:
 * the palette from Aparencia, the font size as a base size plus an offset, the font families from
 * the theme, the style sheet of the "telas" stack, and the application style sheet with its muted
 * colour. Each test works against QApplication globals, so initTestCase captures the untouched
 * font and palette, and init wipes the program's data and reopens the local database before every
 * test. That lets stored settings such as "tema" and "tamanho_letra" be planted before a window is
 * built. The Aspecto snapshot and compararPaletas let one test switch themes and prove nothing
 * from the earlier theme survives. Other tests check the stored size and theme read at
 * construction, the fallback for an unknown theme, and what a disabled combo box really paints.
 */
#include "tela/aparencia.h"
#include "base/cfg_app.h"
#include "arquivo/db_local.h"
#include "tela/gui_tema.h"
#include "mainwindow.h"
#include "pasta_programa.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// The application-wide style sheet exactly as the user's program must install it.
const char *const kEstiloAplicacao =
    "QComboBox { background: palette(base); color: palette(text); }"
    "QComboBox:disabled { background: palette(window); color: %1; }"
    "QToolTip { background-color: #2b2b2b; color: #f0f0f0; border: 1px solid #555555; padding: 4px; }";

// Every palette check walks these three groups: Active and Inactive must hold a theme's normal
// colour, and only Disabled may differ.
const QPalette::ColorGroup kGrupos[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Everything a theme change touches.
struct Aspecto {
    QPalette paleta;
    QFont fonte;
    QString estiloPilha;
    QString estiloAplicacao;
};

// Takes the four values a theme change writes. A missing "telas" stack yields the marker "sem
// pilha" instead of dereferencing null.
Aspecto aspecto(MainWindow &janela)
{
    auto *pilha = janela.findChild<QStackedWidget *>(QStringLiteral("telas"));
    return {QApplication::palette(), QApplication::font(), pilha ? pilha->styleSheet() : QStringLiteral("sem pilha"),
            qApp->styleSheet()};
}

// Role by role over every group, so a failure names what differs.
void compararPaletas(const QPalette &a, const QPalette &b)
{
    for (QPalette::ColorGroup g : kGrupos) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto papel = QPalette::ColorRole(r);
            // Brushes are compared rather than colours, so a change of pattern also counts. The
            // message prints the group, the role index and both colour names.
            QVERIFY2(a.brush(g, papel) == b.brush(g, papel),
                     qPrintable(QStringLiteral("grupo %1, papel %2: %3 != %4")
                                    .arg(int(g))
                                    .arg(r)
                                    .arg(a.color(g, papel).name(), b.color(g, papel).name())));
        }
    }
}

} // namespace

class TestAplicarTema : public QObject
{
    Q_OBJECT

    // Taken before any window exists: the font every size is counted from.
    QFont base_;
    // Captured at start and set back on QApplication before some windows are built, so the colours
    // checked afterwards come only from what that window applied.
    QPalette paletaOriginal_;

private Q_SLOTS:
    void initTestCase()
    {
        base_ = QApplication::font();
        paletaOriginal_ = QApplication::palette();
        QVERIFY(base_.pointSizeF() > 0);
    }
    void init()
    {
        // Each test starts from wiped data with a freshly opened local database; a failure to open
        // shows the driver's message.
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase()
    {
        Testes::limparDados();
    }

    void paletaDoTema_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<int>("papel");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("desabilitada");
        // Mixes worked out by hand from the catalogue's colours, rounded to the nearest unit.
        const struct {
            const char *tema;
            QPalette::ColorRole papel;
            const char *normal;
            const char *desabilitada;
        } casos[] = {
            {"ardosia", QPalette::Window, "#f0f2f4", "#f0f2f4"},
            {"ardosia", QPalette::WindowText, "#2b333a", "#7a7f84"},
            {"ardosia", QPalette::Base, "#e1e5e9", "#e1e5e9"},
            {"ardosia", QPalette::AlternateBase, "#f0f2f4", "#f0f2f4"},
            {"ardosia", QPalette::Text, "#2b333a", "#7a7f84"},
            {"ardosia", QPalette::Button, "#2c6e8c", "#abc4d0"},
            {"ardosia", QPalette::ButtonText, "#ffffff", "#f7f8f9"},
            {"ardosia", QPalette::Highlight, "#4a93b5", "#4a93b5"},
            {"ardosia", QPalette::HighlightedText, "#ffffff", "#ffffff"},
            {"ardosia", QPalette::Link, "#2c6e8c", "#2c6e8c"},
            {"ardosia", QPalette::ToolTipBase, "#2b2b2b", "#2b2b2b"},
            {"ardosia", QPalette::ToolTipText, "#f0f0f0", "#f0f0f0"},
            {"verde_agua", QPalette::PlaceholderText, "#81958f", "#81958f"},
            {"grafite", QPalette::Button, "#3e8e90", "#2a484b"},
            {"grafite", QPalette::Link, "#7fd0d2", "#7fd0d2"},
            {"terminal", QPalette::ButtonText, "#d9ffe3", "#687b6c"},
            {"terminal", QPalette::HighlightedText, "#d9ffe3", "#d9ffe3"},
            {"terminal", QPalette::Text, "#33ff66", "#239f42"},
        };
        // A row name is the theme key, a space and the role's enum number, which keeps each row
        // unique.
        for (const auto &c : casos)
            QTest::newRow(QByteArray(c.tema) + ' ' + QByteArray::number(int(c.papel)))
                << c.tema << int(c.papel) << c.normal << c.desabilitada;
    }
    void paletaDoTema()
    {
        QFETCH(QString, tema);
        QFETCH(int, papel);
        QFETCH(QString, normal);
        QFETCH(QString, desabilitada);
        // Builds the palette straight from the theme's colours with no window, so this checks
        // Aparencia on its own.
        const QPalette p = Aparencia::paleta(Aparencia::cores(tema));
        for (QPalette::ColorGroup g : kGrupos) {
            const QBrush pincel = p.brush(g, QPalette::ColorRole(papel));
            QCOMPARE(pincel.style(), Qt::SolidPattern);
            QCOMPARE(pincel.color().name(), g == QPalette::Disabled ? desabilitada : normal);
            // Each brush must be solid and fully opaque, so a mixed colour never arrives
            // translucent.
            QCOMPARE(pincel.color().alpha(), 255);
        }
    }

    void outroTemaNaoDeixaRastro()
    {
        MainWindow janela;
        // Starts from the captured palette, so the first snapshot reflects only ardosia at size 1.
        QApplication::setPalette(paletaOriginal_);
        janela.aplicarTema(QStringLiteral("ardosia"), 1);
        const Aspecto so = aspecto(janela);

        // grafite at size 2 must differ in all four aspects. That proves the later return to
        // ardosia is a real restore and not a state that was never changed.
        janela.aplicarTema(QStringLiteral("grafite"), 2);
        const Aspecto grafite = aspecto(janela);
        QVERIFY(grafite.paleta.color(QPalette::Window) != so.paleta.color(QPalette::Window));
        QVERIFY(grafite.estiloPilha != so.estiloPilha);
        QVERIFY(grafite.estiloAplicacao != so.estiloAplicacao);
        QVERIFY(grafite.fonte != so.fonte);

        janela.aplicarTema(QStringLiteral("ardosia"), 1);
        const Aspecto depois = aspecto(janela);
        // Back on ardosia at size 1, every aspect equals the first snapshot and the font sits at
        // base + 2, so nothing from grafite remains.
        compararPaletas(depois.paleta, so.paleta);
        QCOMPARE(depois.fonte, so.fonte);
        QCOMPARE(depois.fonte.pointSizeF(), base_.pointSizeF() + 2);
        QCOMPARE(depois.estiloPilha, so.estiloPilha);
        QCOMPARE(depois.estiloAplicacao, so.estiloAplicacao);
    }

    void tamanhoNaoAcumula()
    {
        MainWindow janela;
        // Three calls with size 2 still give base + 4, because the offset is applied to the
        // captured base and not to the current font. Size 0 then returns exactly to the base.
        for (int i = 0; i < 3; ++i)
            janela.aplicarTema(QStringLiteral("ardosia"), 2);
        QCOMPARE(QApplication::font().pointSizeF(), base_.pointSizeF() + 4);
        janela.aplicarTema(QStringLiteral("ardosia"), 0);
        QCOMPARE(QApplication::font().pointSizeF(), base_.pointSizeF());
    }

    void tamanhoExplicito_data()
    {
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<int>("acrescimo");
        // Each step adds 2 points, capped at 4: 0 → +0, 1 → +2, 2 → +4, and 5 stays at +4.
        QTest::newRow("normal") << 0 << 0;
        QTest::newRow("grande") << 1 << 2;
        QTest::newRow("maior") << 2 << 4;
        QTest::newRow("acima de maior") << 5 << 4;
    }
    void tamanhoExplicito()
    {
        QFETCH(int, tamanho);
        QFETCH(int, acrescimo);
        // A stored size must not matter when the size is given.
        CfgApp::salvar(QStringLiteral("tamanho_letra"), QStringLiteral("1"));
        MainWindow janela;
        janela.aplicarTema(QStringLiteral("ceu"), tamanho);
        QCOMPARE(QApplication::font().pointSizeF(), base_.pointSizeF() + acrescimo);
    }

    void tamanhoGuardado_data()
    {
        QTest::addColumn<bool>("guardar");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("acrescimo");
        // Stored "1" and "2" take effect, and "7" is capped at +4 like 2. A missing, empty,
        // non-numeric, negative or fractional value falls back to +0.
        QTest::newRow("ausente") << false << QString() << 0;
        QTest::newRow("um") << true << "1" << 2;
        QTest::newRow("dois") << true << "2" << 4;
        QTest::newRow("nao numerico") << true << "abc" << 0;
        QTest::newRow("vazio") << true << "" << 0;
        QTest::newRow("sete") << true << "7" << 4;
        QTest::newRow("negativo") << true << "-3" << 0;
        QTest::newRow("fracao") << true << "1.5" << 0;
    }
    void tamanhoGuardado()
    {
        QFETCH(bool, guardar);
        QFETCH(QString, valor);
        QFETCH(int, acrescimo);
        if (guardar)
            CfgApp::salvar(QStringLiteral("tamanho_letra"), valor);
        // The window applies the stored size when it opens...
        MainWindow janela;
        QCOMPARE(QApplication::font().pointSizeF(), base_.pointSizeF() + acrescimo);
        // ...and whenever asked for a negative size.
        janela.aplicarTema(QStringLiteral("ardosia"), 2);
        janela.aplicarTema(QStringLiteral("ardosia"), -1);
        QCOMPARE(QApplication::font().pointSizeF(), base_.pointSizeF() + acrescimo);
    }

    void temaGuardadoAoAbrir_data()
    {
        QTest::addColumn<bool>("guardar");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("pilha");
        // An absent or empty stored theme opens with ardosia's catalogue colours. An unknown key
        // opens with black for both the window and the stack background.
        QTest::newRow("nada guardado") << false << QString() << "#f0f2f4" << "#e1e5e9";
        QTest::newRow("vazio") << true << "" << "#f0f2f4" << "#e1e5e9";
        QTest::newRow("grafite") << true << "grafite" << "#1f2326" << "#2a2f33";
        QTest::newRow("desconhecido") << true << "nao_existe" << "#000000" << "#000000";
    }
    void temaGuardadoAoAbrir()
    {
        QFETCH(bool, guardar);
        QFETCH(QString, guardado);
        QFETCH(QString, janela);
        QFETCH(QString, pilha);
        if (guardar)
            CfgApp::salvarTema(guardado);
        // Resetting the palette first means the window colour checked below can come only from
        // what the constructor applied.
        QApplication::setPalette(paletaOriginal_);
        MainWindow jan;
        QCOMPARE(QApplication::palette().color(QPalette::Window).name(), janela);
        // The stack's sheet is exactly one rule holding the theme's widget background.
        QCOMPARE(jan.findChild<QStackedWidget *>(QStringLiteral("telas"))->styleSheet(),
                 QStringLiteral("QStackedWidget { background-color: %1; }").arg(pilha));
        // Applying never writes the choice back.
        QCOMPARE(CfgApp::valor(QStringLiteral("tema"), QStringLiteral("ausente")),
                 guardar ? guardado : QStringLiteral("ausente"));
        // The constructor reads settings without writing any: tema keeps its planted value or
        // stays absent, and tamanho_letra is never created.
        QCOMPARE(CfgApp::valor(QStringLiteral("tamanho_letra"), QStringLiteral("ausente")), QStringLiteral("ausente"));
    }

    void familiasDosTemas_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<QStringList>("familias");
        // These three themes carry their own family lists, expected in this exact order.
        QTest::newRow("gibi") << "gibi"
                              << QStringList{"Comic Sans MS", "Comic Neue", "Comic Relief", "Chalkboard SE", "Comic Sans"};
        QTest::newRow("terminal") << "terminal"
                                  << QStringList{"Courier New", "Courier Prime", "Liberation Mono", "DejaVu Sans Mono",
                                                 "Monospace"};
        QTest::newRow("festa_junina") << "festa_junina"
                                      << QStringList{"Segoe Print", "Patrick Hand", "Comic Neue", "Comic Sans MS"};
    }
    void familiasDosTemas()
    {
        QFETCH(QString, tema);
        QFETCH(QStringList, familias);
        MainWindow janela;
        janela.aplicarTema(tema, 1);
        // families() must equal the whole list, and size 1 still adds 2 points.
        QCOMPARE(QApplication::font().families(), familias);
        QCOMPARE(QApplication::font().pointSizeF(), base_.pointSizeF() + 2);

        // Back to a theme without fonts of its own: the normal family returns.
        janela.aplicarTema(QStringLiteral("ardosia"), 0);
        QCOMPARE(QApplication::font().family(), base_.family());
        QCOMPARE(QApplication::font().families(), base_.families());
        QCOMPARE(QApplication::font(), base_);
    }

    // The window is built before the event loop runs: its widgets must still take the new letters.
    void janelaAcompanhaAFonte()
    {
        // Both settings are saved before the window exists, so the constructor applies terminal at
        // size 2 before any event loop has run.
        CfgApp::salvarTema(QStringLiteral("terminal"));
        CfgApp::salvar(QStringLiteral("tamanho_letra"), QStringLiteral("2"));
        MainWindow janela;
        auto *painel = janela.findChild<QWidget *>(QStringLiteral("painelLateral"));
        QVERIFY(painel);
        QPushButton *sair = nullptr;
        // Finds the quit button by its visible text inside the side panel.
        for (QPushButton *b : painel->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("Sair"))
                sair = b;
        }
        QVERIFY(sair);
        auto *pilha = janela.findChild<QStackedWidget *>(QStringLiteral("telas"));
        QVERIFY(pilha->currentWidget());
        // The window, a button and the current page must all carry base + 4 and terminal's
        // families at once. This shows the font reached already-built widgets without waiting for
        // events.
        for (QWidget *w : {static_cast<QWidget *>(&janela), static_cast<QWidget *>(sair), pilha->currentWidget()}) {
            QCOMPARE(w->font().pointSizeF(), base_.pointSizeF() + 4);
            QCOMPARE(w->font().families(), Tema::fontes(QStringLiteral("terminal")));
        }

        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Once the window is on screen, a switch to ardosia at size 1 must reach the same button
        // and page: base + 2 and the base family.
        janela.aplicarTema(QStringLiteral("ardosia"), 1);
        QCOMPARE(sair->font().pointSizeF(), base_.pointSizeF() + 2);
        QCOMPARE(sair->font().family(), base_.family());
        QCOMPARE(pilha->currentWidget()->font().pointSizeF(), base_.pointSizeF() + 2);
    }

    void temaDesconhecido()
    {
        MainWindow janela;
        // An unknown key does not fail. Every main role turns black in each group, links take
        // #2f9c82, tooltips keep their fixed colours, and the font keeps the base family at the
        // requested size.
        janela.aplicarTema(QStringLiteral("nao_existe"), 1);
        const QPalette p = QApplication::palette();
        for (QPalette::ColorGroup g : kGrupos) {
            for (QPalette::ColorRole r : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::AlternateBase,
                                          QPalette::Text, QPalette::Button, QPalette::ButtonText, QPalette::Highlight,
                                          QPalette::HighlightedText, QPalette::PlaceholderText})
                QCOMPARE(p.color(g, r).name(), QStringLiteral("#000000"));
            QCOMPARE(p.color(g, QPalette::Link).name(), QStringLiteral("#2f9c82"));
            QCOMPARE(p.color(g, QPalette::ToolTipBase).name(), QStringLiteral("#2b2b2b"));
            QCOMPARE(p.color(g, QPalette::ToolTipText).name(), QStringLiteral("#f0f0f0"));
        }
        QCOMPARE(QApplication::font().family(), base_.family());
        QCOMPARE(QApplication::font().pointSizeF(), base_.pointSizeF() + 2);
        // The application sheet is the template with the muted colour filled in, which for an
        // unknown theme is black too.
        QCOMPARE(qApp->styleSheet(), QString::fromLatin1(kEstiloAplicacao).arg(QStringLiteral("#000000")));
    }

    void folhasDeEstilo_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<QString>("fundoWidget");
        QTest::addColumn<QString>("apagado");
        // Muted = 0.6 text + 0.4 window background, e.g. 0.6 × 0x2B + 0.4 × 0xF0 = 121.8 → 0x7a.
        QTest::newRow("ardosia") << "ardosia" << "#e1e5e9" << "#7a7f84";
        // The same rule for grafite gives 0.6 × 0xE6 + 0.4 × 0x1F = 150.4 → 0x96, the first pair
        // of #96999c. For terminal, 0.6 × 0x33 + 0.4 × 0x0B = 35 → 0x23, matching its disabled
        // Text in the palette table.
        QTest::newRow("grafite") << "grafite" << "#2a2f33" << "#96999c";
        QTest::newRow("terminal") << "terminal" << "#121a12" << "#239f42";
    }
    void folhasDeEstilo()
    {
        QFETCH(QString, tema);
        QFETCH(QString, fundoWidget);
        QFETCH(QString, apagado);
        MainWindow janela;
        // Size 0 keeps the font unchanged while the test compares the sheets, the stored muted
        // colour and the whole palette.
        janela.aplicarTema(tema, 0);
        QCOMPARE(janela.findChild<QStackedWidget *>(QStringLiteral("telas"))->styleSheet(),
                 QStringLiteral("QStackedWidget { background-color: %1; }").arg(fundoWidget));
        QCOMPARE(qApp->styleSheet(), QString::fromLatin1(kEstiloAplicacao).arg(apagado));
        // textoApagado must be the same value the application sheet was filled with.
        QCOMPARE(Aparencia::cores(tema).textoApagado.name(), apagado);
        // The application gets the very palette the theme's colours make.
        compararPaletas(QApplication::palette(), Aparencia::paleta(Aparencia::cores(tema)));
    }

    // What the user sees: a disabled combo box draws its text in the muted colour.
    void comboDesabilitadoApagado()
    {
        MainWindow janela;
        janela.aplicarTema(QStringLiteral("ardosia"), 2);
        QComboBox combo;
        // A 28-point bold run of I's in a 320 × 70 box gives many solid text pixels to count.
        QFont grossa = combo.font();
        grossa.setBold(true);
        grossa.setPointSize(28);
        combo.setFont(grossa);
        combo.addItem(QStringLiteral("IIIIIIII"));
        combo.resize(320, 70);
        combo.setEnabled(false);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // Converting to RGB32 lets each pixel be compared as one exact packed value; only pixels
        // exactly equal to one of the two colours are counted.
        const QImage imagem = combo.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb apagado = qRgb(0x7a, 0x7f, 0x84);
        const QRgb texto = qRgb(0x2b, 0x33, 0x3a);
        int apagados = 0;
        int normais = 0;
        for (int y = 0; y < imagem.height(); ++y) {
            for (int x = 0; x < imagem.width(); ++x) {
                const QRgb px = imagem.pixel(x, y);
                apagados += px == apagado;
                normais += px == texto;
            }
        }
        // More than 50 muted pixels and none in the enabled text colour means the disabled item
        // was drawn muted throughout.
        QVERIFY2(apagados > 50, qPrintable(QString::number(apagados)));
        QCOMPARE(normais, 0);
    }
};

QTEST_MAIN(TestAplicarTema)
#include "test_aplicar_tema.moc"

// The screenshots of docs/ (scripts/screenshots.sh runs this under Xvfb): the real start-up and
// main window against the demo's fake bureau, driven like a user would, each screen saved as PNG.

#include "abertura.h"
#include "bureau_de_treino.h"
#include "base/cfg_app.h"
#include "configuracoes/configuracoes_view.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "mainwindow.h"
#include "pasta_programa.h"
#include "spc_origens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

// Absolute folder for the PNG files, set in main before any screen is shown.
QString g_pasta;
// Every miss goes here: a widget or button not found, a window that did not appear, an image not
// saved. Any entry makes main return 1.
QStringList g_falhas;

void salvar(QWidget *janela, const QString &nome)
{
    QTest::qWait(300); // let the last repaint land
    const QString caminho = g_pasta + QLatin1Char('/') + nome + QStringLiteral(".png");
    // A null window is counted as a failure instead of dereferenced, and the report names the
    // image that is missing.
    if (!janela || !janela->grab().save(caminho))
        g_falhas << caminho;
}

// A lookup by objectName that records the miss; callers still check for null and skip the step.
template<typename T>
T *filho(QWidget *w, const char *nome)
{
    T *achado = w ? w->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
    if (!achado)
        g_falhas << QStringLiteral("sem o widget ") + QLatin1String(nome);
    return achado;
}

// One consultation through the real screens: typed, authorised, answered, shown and closed.
// With `fotos`, the consult screen, the dialog and the report are saved on the way.
void consultar(MainWindow *janela, const QString &documento, const QString &nome, bool fotos)
{
    auto *campo = filho<QLineEdit>(janela, "documento");
    auto *campoNome = filho<QLineEdit>(janela, "nome");
    auto *botao = filho<QPushButton>(janela, "botaoConsultar");
    if (!campo || !campoNome || !botao)
        return;
    // Typed one key at a time, 15 ms apart, so the field reacts to each keystroke as it would for
    // a user.
    QTest::keyClicks(campo, documento, Qt::NoModifier, 15);
    // QTest types ASCII only; the name has accents.
    campoNome->insert(nome);
    if (fotos)
        salvar(janela, QStringLiteral("consultar"));
    // Checked before the modal hook is set, so a refused document leaves no hook waiting to fire
    // on a later dialog.
    if (!botao->isEnabled()) {
        g_falhas << QStringLiteral("o botão de consultar ficou desligado para ") + documento;
        return;
    }

    // Set before the click, because the consultation dialog is modal and this handler has to act
    // while it is open.
    Testes::aoAbrirModal([fotos](QWidget *dialogo) {
        auto *autorizou = filho<QCheckBox>(dialogo, "autorizou");
        auto *senha = filho<QLineEdit>(dialogo, "senha");
        auto *enviar = filho<QPushButton>(dialogo, "consultar");
        // Closing the dialog lets the click below return, so the walk goes on and the misses are
        // still reported.
        if (!autorizou || !senha || !enviar) {
            dialogo->close();
            return;
        }
        autorizou->setChecked(true);
        QTest::keyClicks(senha, QString::fromLatin1(BureauDeTreino::senha), Qt::NoModifier, 15);
        if (fotos)
            salvar(dialogo, QStringLiteral("dialogo-de-consulta"));
        // Set before enviar->click so it is waiting when the result window opens; closing that
        // window lets the consultation dialog finish.
        Testes::aoAbrirModal([fotos](QWidget *resultado) {
            if (fotos)
                salvar(resultado, QStringLiteral("relatorio"));
            resultado->close();
        });
        enviar->click();
    });
    botao->click();
}

void mostrarTela(MainWindow *janela, const QString &botao)
{
    if (QAbstractButton *b = Testes::botao(janela, botao))
        b->click();
    else
        g_falhas << QStringLiteral("sem o botão ") + botao;
}

// The whole settings page, not just what fits in the window.
void salvarConfiguracoes(MainWindow *janela, const QString &tema)
{
    // Saved first, so that carregar shows this theme as the one chosen.
    CfgApp::salvarTema(tema);
    janela->aplicarTema(tema, 0);
    auto *tela = janela->findChild<ConfiguracoesView *>();
    auto *pagina = filho<QWidget>(janela, "pagina");
    if (!tela || !pagina)
        return;
    tela->carregar();
    const QSize antes = janela->size();
    // The window grows by what the page wants beyond the view's visible height, plus 8: a page
    // wanting 1400 in a 500-high view turns a 700-high window into 700+1400-500+8 = 1608.
    janela->resize(antes.width(), antes.height() + pagina->sizeHint().height() - tela->height() + 8);
    salvar(janela, QStringLiteral("configuracoes-") + tema);
    // Restored afterwards, so the next theme starts from the same size.
    janela->resize(antes);
}

void passear()
{
    MainWindow *janela = nullptr;
    // Takes the last MainWindow among the top-level windows.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *m = qobject_cast<MainWindow *>(w))
            janela = m;
    }
    if (!janela || !QTest::qWaitForWindowExposed(janela)) {
        g_falhas << QStringLiteral("a janela principal não apareceu");
        // Ends the event loop with 1, since no screen can be driven without the main window.
        QApplication::exit(1);
        return;
    }
    // The history sizes its columns to the first row it gets: a CNPJ with a long name keeps them whole.
    consultar(janela, QStringLiteral("11222333000181"), QStringLiteral("Ferragens e Tintas Boa Vista Ltda."), false);
    consultar(janela, QStringLiteral("52998224725"), QStringLiteral("João Pereira"), false);
    // Only this third consultation, the document with restrictions, saves its screens.
    consultar(janela, QStringLiteral("11144477735"), QStringLiteral("Maria Aparecida Souza"), true);

    mostrarTela(janela, QStringLiteral("Histórico"));
    salvar(janela, QStringLiteral("historico"));

    mostrarTela(janela, QStringLiteral("Configurações"));
    salvarConfiguracoes(janela, QStringLiteral("ardosia"));
    salvarConfiguracoes(janela, QStringLiteral("grafite"));
    // An empty theme is saved last, so the theme used for the pictures does not stay in the
    // settings.
    CfgApp::salvarTema(QString());
    // Closing the window lets the event loop end, after which main prints the failures.
    janela->close();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream saida(stdout);
    if (argc < 2) {
        saida << "Uso: tarvela_fotos PASTA_DAS_IMAGENS\n";
        return 2;
    }
    // Made absolute so the closing message names the real place.
    g_pasta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The result is not checked: if the folder could not be made, every save fails and is
    // reported.
    QDir().mkpath(g_pasta);

    Testes::BureauFalso bureau;
    if (!bureau.iniciar() || !ConsultaCredito::usarOrigensDeTeste(bureau.origem(), bureau.origem())) {
        saida << "Não foi possível abrir o SPC de mentira em 127.0.0.1.\n";
        return 1;
    }
    bureau.tratarTodos(&BureauDeTreino::responder);

    // A fresh archive every time, with the demo's training operator.
    Testes::limparDados();
    QString erro;
    ConsultaCredito::Config config;
    config.operador = QString::fromLatin1(BureauDeTreino::operador);
    config.produtoPf = QString::fromLatin1(BureauDeTreino::produtoPf);
    config.produtoPj = QString::fromLatin1(BureauDeTreino::produtoPj);
    config.ambiente = QStringLiteral("treinamento");
    if (!DbLocal::inicializar(&erro) || !Consultas::salvarConfig(config, &erro)) {
        saida << "Banco de dados: " << erro << "\n";
        return 1;
    }
    Testes::fecharBanco();

    // A zero-delay timer, so passear runs only once the event loop inside executar is running.
    QTimer::singleShot(0, &passear);
    const int codigo = Abertura::executar(app);
    for (const QString &falha : std::as_const(g_falhas))
        saida << "Falhou: " << falha << "\n";
    saida << "Imagens em " << g_pasta << "\n";
    // Any recorded failure gives 1, even when the program itself ended with 0.
    return g_falhas.isEmpty() ? codigo : 1;
}

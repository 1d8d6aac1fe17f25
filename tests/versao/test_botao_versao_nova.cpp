// The button's look and its update question: colour that follows the status bar, the question's
// texts, the missing updater, a refused close, and the hand-over to the updater.
#include "com_site_falso.h"
#include "sem_site_real.h"
#include "atualizador_falso.h"
#include "botao_versao_nova.h"
#include "dialogo_modal.h"
#include "instalador.h"
#include "pasta_programa.h"
#include "site_download_falso.h"
#include "versao_nova.h"
#include "versao_regras.h"
#include "versao_site.h"
#include "versao_tempos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPalette>
#include <QTest>
#include <QTimer>

#include <memory>

using BrivelVersao::BotaoVersaoNova;
using BrivelVersao::Programa;
using BrivelVersao::VersaoNova;

namespace {

// The lowercase name appears in the site path and the capitalised one in the messages; 0.1.4 is
// older than the 0.1.10 the site announces.
Programa tarvela()
{
    return {QStringLiteral("tarvela"), QStringLiteral("Tarvela"), QStringLiteral("0.1.4")};
}

// The updater's folder under the program folder; init and cleanup delete it, so a test has an
// updater only if it creates one.
QString pastaInstalador()
{
    return Testes::pastaDoPrograma() + QStringLiteral("/instalador");
}

// The file the fake updater writes when it is started; its absence proves the updater never ran.
QString marcaDoAtualizador()
{
    return Testes::marcaDoAtualizadorFalso(Testes::pastaDoPrograma());
}

// The warning box that follows "Atualizar agora", as the user saw it.
struct Aviso {
    QString titulo;
    QString texto;
    QWidget *pai = nullptr;
};

// Answers the next question with "Atualizar agora", then notes and dismisses the warning box.
void atualizarAgoraEAnotar(Aviso *aviso)
{
    // The inner handler is registered before "Atualizar agora" is clicked, so it is already
    // waiting when the warning box opens.
    Testes::aoAbrirModal([aviso](QWidget *pergunta) {
        Testes::aoAbrirModal([aviso](QWidget *caixa) {
            aviso->titulo = caixa->windowTitle();
            aviso->texto = Testes::textoDaCaixa(caixa);
            aviso->pai = caixa->parentWidget();
            Testes::botao(caixa, QStringLiteral("OK"))->click();
        });
        Testes::botao(pergunta, QStringLiteral("Atualizar agora"))->click();
    });
}

void atualizarAgora()
{
    Testes::aoAbrirModal([](QWidget *pergunta) { Testes::botao(pergunta, QStringLiteral("Atualizar agora"))->click(); });
}

// A main window that may refuse to close.
class Janela : public QWidget
{
public:
    // When true, closeEvent ignores the event and the window stays open.
    bool recusar = false;
    // Counts close requests, accepted or refused.
    int pedidosDeFechar = 0;

protected:
    void closeEvent(QCloseEvent *evento) override
    {
        ++pedidosDeFechar;
        if (recusar)
            evento->ignore();
        else
            evento->accept();
    }
};

// Counts the times the button's style sheet was set.
class ContaEstilo : public QObject
{
public:
    int vezes = 0;
    // Setting a style sheet sends StyleChange; returning false lets the button still handle the
    // event.
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::StyleChange)
            ++vezes;
        return false;
    }
};

// Only text and background are set, the two colours the button's styling is checked against.
QPalette comTexto(const QColor &texto, const QColor &fundo)
{
    QPalette p;
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Window, fundo);
    return p;
}

} // namespace

class TestBotaoVersaoNova : public QObject
{
    Q_OBJECT

    std::unique_ptr<Testes::ComSiteFalso> site_;
    // One network manager is passed to every button the tests build.
    QNetworkAccessManager rede_;

    // A button announced through the fake site, inside `janela`.
    BotaoVersaoNova *anunciado(QWidget *janela, std::function<bool()> podeFechar, const QString &notas = QString())
    {
        site_->publicar("tarvela", "0.1.10", notas);
        auto *botao = new BotaoVersaoNova(&rede_, tarvela(), std::move(podeFechar), janela);
        botao->verificarAgora();
        // isVisibleTo the parent, not isVisible, because the window is shown only after this
        // returns; waits up to 5 s for the announcement.
        if (!QTest::qWaitFor([botao] { return botao->isVisibleTo(botao->parentWidget()); }, 5000))
            qWarning("the announcement did not arrive");
        return botao;
    }

private Q_SLOTS:
    void init()
    {
        // Removes any updater an earlier test left, so the missing-updater case holds.
        QDir(pastaInstalador()).removeRecursively();
        // Hour-long first two timings keep a button from checking on its own; only verificarAgora
        // starts a check.
        site_ = std::make_unique<Testes::ComSiteFalso>(BrivelVersao::Tempos{3600000, 3600000, 20000});
        // The fake site must be up before any test uses it.
        QVERIFY(site_->pronto());
    }
    void cleanup()
    {
        site_.reset();
        QDir(pastaInstalador()).removeRecursively();
    }

    void corSegueOPai()
    {
        QWidget barra;
        barra.setPalette(comTexto(QColor("#1A2B3C"), Qt::white));
        BotaoVersaoNova botao(&rede_, tarvela(), {}, &barra);
        // The style is set at construction from the parent's text colour in lowercase hex: #1A2B3C
        // gives #1a2b3c.
        QCOMPARE(botao.styleSheet(), BrivelVersao::Regras::estiloBotao("#1a2b3c"));
        // Built hidden, and showing the parent does not reveal it; only an announcement does.
        QVERIFY(botao.isHidden());
        barra.show();
        QVERIFY(botao.isHidden());

        ContaEstilo conta;
        // Installed after construction, so the first styling is not counted and the count starts
        // at 0.
        botao.installEventFilter(&conta);

        // Another background, the same text colour: the style sheet is left alone.
        barra.setPalette(comTexto(QColor("#1a2b3c"), QColor("#333333")));
        QCOMPARE(conta.vezes, 0);
        QCOMPARE(botao.styleSheet(), BrivelVersao::Regras::estiloBotao("#1a2b3c"));

        // A new text colour: recoloured once.
        barra.setPalette(comTexto(QColor("#EEEEEE"), QColor("#333333")));
        QCOMPARE(botao.styleSheet(), BrivelVersao::Regras::estiloBotao("#eeeeee"));
        QCOMPARE(conta.vezes, 1);

        // Moved into another parent: it follows that one, and no longer the first.
        QWidget outra;
        outra.setPalette(comTexto(QColor("#00aa00"), Qt::white));
        // Reparenting restyles at once from the new parent's palette.
        botao.setParent(&outra);
        QCOMPARE(botao.styleSheet(), BrivelVersao::Regras::estiloBotao("#00aa00"));
        const int antes = conta.vezes;
        barra.setPalette(comTexto(QColor("#aa0000"), Qt::white));
        QCOMPARE(conta.vezes, antes);
        QCOMPARE(botao.styleSheet(), BrivelVersao::Regras::estiloBotao("#00aa00"));
        // Detached first: `outra` is destroyed before `botao` and would otherwise delete the
        // stack-allocated button as its child.
        botao.setParent(nullptr);
    }

    void corSegueOTemaDaAplicacao()
    {
        // Restored at the end so later tests keep the original application palette.
        const QPalette original = QApplication::palette();
        QWidget barra;
        BotaoVersaoNova botao(&rede_, tarvela(), {}, &barra);
        QApplication::setPalette(comTexto(QColor("#f0f0f0"), QColor("#202020")));
        // QTRY_COMPARE waits in case the palette change reaches the button only through the event
        // loop.
        QTRY_COMPARE(botao.styleSheet(), BrivelVersao::Regras::estiloBotao("#f0f0f0"));
        QApplication::setPalette(original);
        QTRY_COMPARE(botao.styleSheet(), BrivelVersao::Regras::estiloBotao(original.color(QPalette::WindowText).name()));
    }

    void perguntaEDepois_data()
    {
        QTest::addColumn<QString>("notas");
        QTest::addColumn<QString>("informativo");
        // The shared part of the informative text; with notes, a "Novidades" line and a blank line
        // come before it.
        const QString pedido = QStringLiteral(
            "Para atualizar, o Tarvela fecha e o atualizador abre. Antes de trocar os arquivos, ele guarda uma cópia "
            "dos seus dados (db e db-backup) na pasta copias.\n\nAtualizar agora?");
        QTest::newRow("com notas") << "Relatório mais rápido." << "Novidades: Relatório mais rápido.\n\n" + pedido;
        QTest::newRow("sem notas") << "" << pedido;
    }

    void perguntaEDepois()
    {
        QFETCH(QString, notas);
        QFETCH(QString, informativo);
        QVERIFY(Testes::criarAtualizadorFalso(Testes::pastaDoPrograma()));
        Janela janela;
        int perguntasDeFechar = 0;
        // Counts the close requests; answering "Depois" must make none.
        BotaoVersaoNova *botao = anunciado(&janela, [&] {
            ++perguntasDeFechar;
            return janela.close();
        }, notas);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(botao->isVisible());

        QString titulo, texto, info;
        QStringList botoes;
        QWidget *pai = nullptr;
        QString padrao;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        // Records the question box's texts, icon, parent, default button and buttons, then answers
        // "Depois".
        Testes::aoAbrirModal([&](QWidget *caixa) {
            auto *mb = qobject_cast<QMessageBox *>(caixa);
            titulo = caixa->windowTitle();
            texto = mb->text();
            info = mb->informativeText();
            icone = mb->icon();
            pai = caixa->parentWidget();
            // A missing default button is recorded as an empty string.
            padrao = mb->defaultButton() ? mb->defaultButton()->text() : QString();
            for (QAbstractButton *b : mb->buttons())
                botoes << b->text();
            Testes::botao(caixa, QStringLiteral("Depois"))->click();
        });
        QTest::mouseClick(botao, Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Versão nova"));
        QCOMPARE(texto, QStringLiteral("Há uma versão nova do Tarvela: 0.1.10 (você está na 0.1.4)."));
        QCOMPARE(info, informativo);
        QCOMPARE(icone, QMessageBox::Information);
        QCOMPARE(pai, &janela);
        QCOMPARE(padrao, QStringLiteral("Atualizar agora"));
        // Sorted, because the order of a message box's buttons depends on the platform style.
        botoes.sort();
        QCOMPARE(botoes, (QStringList{"Atualizar agora", "Depois"}));

        // "Depois" leaves everything as it was.
        QCOMPARE(perguntasDeFechar, 0);
        QVERIFY(janela.isVisible() && botao->isVisible());
        // Gives an updater started despite "Depois" 200 ms to write its mark before checking it is
        // absent.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(marcaDoAtualizador()));
    }

    void semAnuncioNaoPergunta()
    {
        // No parent and no announcement, so perguntarAtualizar must open no box.
        BotaoVersaoNova botao(&rede_, tarvela(), {});
        bool abriu = false;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            abriu = true;
            caixa->close();
        }, 300);
        QTest::ignoreMessage(QtWarningMsg, "aoAbrirModal: no modal widget appeared within 300 ms");
        botao.perguntarAtualizar();
        // Longer than the 300 ms limit, so the handler has given up before the check.
        QTest::qWait(500);
        QVERIFY(!abriu);
    }

    void semAtualizadorAvisaESegue()
    {
        Janela janela;
        int perguntasDeFechar = 0;
        BotaoVersaoNova *botao = anunciado(&janela, [&] {
            ++perguntasDeFechar;
            return janela.close();
        });
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));

        Aviso aviso;
        // No fake updater is created here, and init cleared the folder, so none exists.
        atualizarAgoraEAnotar(&aviso);
        QTest::mouseClick(botao, Qt::LeftButton);
        QCOMPARE(aviso.titulo, QStringLiteral("Atualizar"));
        QCOMPARE(aviso.texto, QStringLiteral("Não encontrei o atualizador em:\n") + BrivelVersao::Instalador::pastaDoSistema()
                                  + QStringLiteral("/instalador/\n\nBaixe a versão nova em downloads.brivel.com.br/baixar/tarvela."));
        QCOMPARE(aviso.pai, &janela);
        // The program keeps running: the window was not even asked to close.
        QCOMPARE(perguntasDeFechar, 0);
        QCOMPARE(janela.pedidosDeFechar, 0);
        QVERIFY(janela.isVisible() && botao->isVisible());
        // The path stays empty while there is no updater.
        QVERIFY(VersaoNova::caminhoAtualizador().isEmpty());
    }

    void janelaQueRecusaFecharNaoAtualiza()
    {
        QVERIFY(Testes::criarAtualizadorFalso(Testes::pastaDoPrograma()));
        Janela janela;
        janela.recusar = true;
        BotaoVersaoNova *botao = anunciado(&janela, [&] { return janela.close(); });
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));

        atualizarAgora();
        // Had the program quit, the loop would end before its limit.
        QCOMPARE(Testes::rodarAplicacao([botao] { QTest::mouseClick(botao, Qt::LeftButton); }, 800), 7);
        // One close request, refused, so the program neither quits nor starts the updater.
        QCOMPARE(janela.pedidosDeFechar, 1);
        QVERIFY(janela.isVisible() && botao->isVisible());
        QVERIFY(!QFile::exists(marcaDoAtualizador()));
    }

    void atualizarAgoraAbreOAtualizadorESai()
    {
        QVERIFY(Testes::criarAtualizadorFalso(Testes::pastaDoPrograma()));
        Janela janela;
        BotaoVersaoNova *botao = anunciado(&janela, [&] { return janela.close(); });
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // With the fake updater in place the button finds it as instalador/instalador.exe.
        QCOMPARE(VersaoNova::caminhoAtualizador(), pastaInstalador() + QStringLiteral("/instalador.exe"));

        atualizarAgora();
        // The loop ends with 0, not the value seen at its limit, so the accepted close let the
        // program quit.
        QCOMPARE(Testes::rodarAplicacao([botao] { QTest::mouseClick(botao, Qt::LeftButton); }), 0);
        QVERIFY(!janela.isVisible());
        QCOMPARE(janela.pedidosDeFechar, 1);

        // Started detached, from its own folder.
        QTRY_VERIFY(QFileInfo(marcaDoAtualizador()).size() > 0);
        QFile marca(marcaDoAtualizador());
        QVERIFY(marca.open(QIODevice::ReadOnly));
        // The mark holds the folder the updater started in; canonicalPath resolves links so the
        // same folder compares equal.
        QCOMPARE(QString::fromUtf8(marca.readAll()).trimmed(), QDir(pastaInstalador()).canonicalPath());
    }

    void atualizadorQueNaoAbreExplicaESai()
    {
        // With false, the fake updater is created so that starting it fails.
        QVERIFY(Testes::criarAtualizadorFalso(Testes::pastaDoPrograma(), false));
        Janela janela;
        BotaoVersaoNova *botao = anunciado(&janela, [&] { return janela.close(); });
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));

        Aviso aviso;
        // Preset to the window, so if no warning appeared the null check below fails.
        aviso.pai = &janela;
        atualizarAgoraEAnotar(&aviso);
        QCOMPARE(Testes::rodarAplicacao([botao] { QTest::mouseClick(botao, Qt::LeftButton); }), 0);
        QVERIFY(!janela.isVisible());
        QCOMPARE(aviso.titulo, QStringLiteral("Atualizar"));
        QCOMPARE(aviso.texto, QStringLiteral("Não consegui abrir o atualizador sozinho.\n\nFeche o Tarvela e rode, num terminal:\n")
                                  + pastaInstalador() + QStringLiteral("/instalador.exe"));
        // The window is gone by then: the box stands on its own.
        QCOMPARE(aviso.pai, nullptr);
    }
};

QTEST_MAIN(TestBotaoVersaoNova)
#include "test_botao_versao_nova.moc"

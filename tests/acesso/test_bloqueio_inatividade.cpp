/*
 * Drives the inactivity lock end to end through its single shared instance. Each test describes
 * the host with an Anfitriao whose callbacks read the test's fields and count calls into them,
 * configures the library with it, and pins the attempt clock in init. Tests start the lock on a
 * Janela and fire it by hand or through bloquearAgora. The callback given to Testes::aoAbrirModal
 * acts while a dialog is open, so state during the lock is captured there and compared after the
 * lock call returns.
 */
#include "acesso.h"
#include "bloqueio_inatividade.h"
#include "dialogo_modal.h"
#include "limite_tentativas.h"
#include "ofuscador.h"
#include "tela_bloqueada.h"
#include "temporizador.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using BrivelAcesso::BloqueioInatividade;

// One instance serves every test, which is why init reconfigures it and cleanup checks it is
// released.
BloqueioInatividade *bloqueio()
{
    return BloqueioInatividade::instancia();
}

// Found by object name among the lock's children; tests stop it or fire it directly instead of
// waiting minutes.
QTimer *temporizador()
{
    return bloqueio()->findChild<QTimer *>(QStringLiteral("temporizadorBloqueio"));
}

// The host as these tests describe it: one login "ana" with the password "1234".
struct Anfitriao {
    QString login = QStringLiteral("ana");
    QString senha = QStringLiteral("1234");
    int minutos = 10;
    bool ativo = true;
    int verificacoes = 0;
    int bloqueios = 0;

    // The callbacks capture this, so changing login, ativo or minutos after configurar changes
    // what the lock sees on its next call; the Anfitriao must outlive the configuration.
    BrivelAcesso::Produto produto()
    {
        BrivelAcesso::Produto p;
        p.nome = QStringLiteral("Tarvela");
        p.loginAtual = [this] { return login; };
        p.verificarCredenciais = [this](const QString &l, const QString &s, QString *erro) {
            ++verificacoes;
            // The login is trimmed and compared without case, and the password exactly: a padded,
            // upper-case form of the login with the right password passes.
            const bool ok = l.trimmed().compare(login, Qt::CaseInsensitive) == 0 && s == senha;
            if (!ok && erro)
                *erro = QStringLiteral("Login ou senha incorretos.");
            return ok;
        };
        p.minutosBloqueio = [this] { return minutos; };
        p.bloqueioAtivo = [this] { return ativo; };
        p.aoBloquear = [this] { ++bloqueios; };
        return p;
    }
};

// A main window that counts its close requests and may refuse them.
class Janela : public QWidget
{
public:
    int fechamentos = 0;
    bool recusar = false;

protected:
    // recusar lets a test check what the lock does when the main window refuses to close.
    void closeEvent(QCloseEvent *evento) override
    {
        ++fechamentos;
        if (recusar)
            evento->ignore();
        else
            evento->accept();
    }
};

QLabel *rotulo(QWidget *dialogo, const char *nome)
{
    return dialogo->findChild<QLabel *>(QString::fromLatin1(nome));
}

} // namespace

class TestBloqueioInatividade : public QObject
{
    Q_OBJECT

    Anfitriao anfitriao;
    QDateTime agora;

private Q_SLOTS:
    void init()
    {
        // Resetting the member keeps its address, so the lambdas made by produce() still point at
        // the live fields after reconfiguring.
        anfitriao = Anfitriao();
        BrivelAcesso::configurar(anfitriao.produto());
        agora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 0), Qt::UTC);
        // The limiter reads agora, so a test moves the lock's time by changing this field.
        BrivelAcesso::LimiteTentativas::usarRelogio([this] { return agora; });
    }
    void cleanup()
    {
        // A test that left a lock dialog open or the lock on would make every later test start
        // inside a lock.
        QCOMPARE(Testes::dialogosDeBloqueio(), 0);
        QVERIFY(!bloqueio()->estaBloqueado());
        BrivelAcesso::LimiteTentativas::usarRelogio(nullptr);
    }

    void intervalo_data()
    {
        QTest::addColumn<bool>("definido");
        QTest::addColumn<int>("minutos");
        QTest::addColumn<int>("ms");
        // A missing, zero or negative minute count falls back to 10 (600000 ms), and 500 minutes
        // is capped at 120 (7200000 ms).
        QTest::newRow("sem a funcao") << false << 0 << 600000;
        QTest::newRow("zero") << true << 0 << 600000;
        QTest::newRow("negativo") << true << -5 << 600000;
        QTest::newRow("um") << true << 1 << 60000;
        QTest::newRow("dez") << true << 10 << 600000;
        QTest::newRow("cento e vinte") << true << 120 << 7200000;
        QTest::newRow("quinhentos") << true << 500 << 7200000;
    }
    void intervalo()
    {
        QFETCH(bool, definido);
        QFETCH(int, minutos);
        QFETCH(int, ms);
        BrivelAcesso::Produto p = anfitriao.produto();
        if (definido)
            p.minutosBloqueio = [minutos] { return minutos; };
        else
            p.minutosBloqueio = nullptr;
        BrivelAcesso::configurar(p);
        Janela janela;
        bloqueio()->iniciar(&janela);
        QCOMPARE(temporizador()->interval(), ms);
        // minutos() reports the interval in whole minutes, e.g. 7200000 / 60000 = 120.
        QCOMPARE(bloqueio()->minutos(), ms / 60000);
        QVERIFY(temporizador()->isSingleShot());
        // Never sooner than a minute, whatever the host gives.
        QVERIFY(temporizador()->interval() >= 60000);
    }

    void armaSoComOAnfitriaoDeAcordo()
    {
        Janela janela;
        anfitriao.ativo = false;
        // With the host's switch off, iniciar leaves the timer stopped and estaAtivo false.
        bloqueio()->iniciar(&janela);
        QVERIFY(!temporizador()->isActive());
        QVERIFY(!bloqueio()->estaAtivo());
        anfitriao.ativo = true;
        // recarregar rereads the host's switch and arms or stops the timer to match.
        bloqueio()->recarregar();
        QVERIFY(temporizador()->isActive());
        // Switching off stops the countdown at once.
        anfitriao.ativo = false;
        bloqueio()->recarregar();
        QVERIFY(!temporizador()->isActive());
        // Without the host's switch the lock counts as on.
        BrivelAcesso::Produto p = anfitriao.produto();
        p.bloqueioAtivo = nullptr;
        BrivelAcesso::configurar(p);
        bloqueio()->recarregar();
        QVERIFY(temporizador()->isActive());
    }

    // Before its window is given, nothing watches the user, so nothing counts down.
    void semJanelaNaoConta()
    {
        {
            Janela janela;
            bloqueio()->iniciar(&janela);
            QVERIFY(temporizador()->isActive());
        }
        // The Janela was destroyed at the end of the block; the timer stops with it, and a reload
        // does not restart it.
        QVERIFY(!temporizador()->isActive());
        bloqueio()->recarregar();
        QVERIFY(!temporizador()->isActive());
        // The window going away also took the application-wide watcher with it.
        QWidget outra;
        outra.show();
        QTest::mouseMove(&outra, QPoint(5, 5));
        QTest::keyClick(&outra, Qt::Key_A);
        QVERIFY(!temporizador()->isActive());
    }

    void atividadeReiniciaAContagem_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("reinicia");
        // Presses, mouse moves and the wheel count as activity; releases, leaving and focus do
        // not.
        QTest::newRow("tecla pressionada") << int(QEvent::KeyPress) << true;
        QTest::newRow("tecla solta") << int(QEvent::KeyRelease) << false;
        QTest::newRow("clique") << int(QEvent::MouseButtonPress) << true;
        QTest::newRow("botao solto") << int(QEvent::MouseButtonRelease) << false;
        QTest::newRow("mouse movido") << int(QEvent::MouseMove) << true;
        QTest::newRow("roda do mouse") << int(QEvent::Wheel) << true;
        QTest::newRow("mouse saiu") << int(QEvent::Leave) << false;
        QTest::newRow("foco") << int(QEvent::FocusIn) << false;
    }
    void atividadeReiniciaAContagem()
    {
        QFETCH(int, tipo);
        QFETCH(bool, reinicia);
        Janela janela;
        auto *campo = new QLineEdit(&janela);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        bloqueio()->iniciar(&janela);
        QVERIFY(temporizador()->isActive());
        // Stopped by hand: a restart shows as the timer running again, without waiting for it.
        temporizador()->stop();
        const QPointF p(3, 3);
        switch (QEvent::Type(tipo)) {
        case QEvent::KeyPress:
            QTest::keyPress(campo, Qt::Key_X);
            break;
        case QEvent::KeyRelease:
            QTest::keyRelease(campo, Qt::Key_X);
            break;
        case QEvent::MouseButtonPress:
            QTest::mousePress(campo, Qt::LeftButton);
            break;
        case QEvent::MouseButtonRelease:
            QTest::mouseRelease(campo, Qt::LeftButton);
            break;
        case QEvent::MouseMove:
            QTest::mouseMove(campo, QPoint(4, 4));
            break;
        case QEvent::Wheel: {
            QWheelEvent roda(p, campo->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(campo, &roda);
            break;
        }
        case QEvent::FocusIn: {
            QFocusEvent foco(QEvent::FocusIn, Qt::OtherFocusReason);
            QApplication::sendEvent(campo, &foco);
            break;
        }
        default: {
            // The Leave row lands here, as a bare event of that type.
            QEvent outro{QEvent::Type(tipo)};
            QApplication::sendEvent(campo, &outro);
            break;
        }
        }
        QCOMPARE(temporizador()->isActive(), reinicia);

        // Switched off, activity starts nothing.
        anfitriao.ativo = false;
        bloqueio()->recarregar();
        // With the switch off, even a key press must not rearm.
        QTest::keyPress(campo, Qt::Key_Y);
        QVERIFY(!temporizador()->isActive());
    }

    void semLoginNaoBloqueia_data()
    {
        QTest::addColumn<int>("falta");
        QTest::newRow("login vazio") << 0;
        QTest::newRow("sem a funcao do login") << 1;
        QTest::newRow("sem a funcao de conferir") << 2;
    }
    void semLoginNaoBloqueia()
    {
        QFETCH(int, falta);
        BrivelAcesso::Produto p = anfitriao.produto();
        // Row 0 empties the login through the captured member, row 1 drops the login callback, and
        // row 2 drops the credential check; each of them must keep the lock from engaging.
        if (falta == 0)
            anfitriao.login.clear();
        else if (falta == 1)
            p.loginAtual = nullptr;
        else
            p.verificarCredenciais = nullptr;
        BrivelAcesso::configurar(p);
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        // As when the single-shot timer really ran out.
        temporizador()->stop();
        // Both the time-out path and the direct call are tried, and neither may lock, call
        // aoBloquear or add covers.
        Testes::disparar(temporizador());
        bloqueio()->bloquearAgora();
        QVERIFY(!bloqueio()->estaBloqueado());
        QCOMPARE(anfitriao.bloqueios, 0);
        QVERIFY(Testes::capas(&janela).isEmpty());
        // It stays off until the next activity or reload.
        QVERIFY(!temporizador()->isActive());
        // Activity arms the timer again even after a refused lock.
        QTest::keyClick(&janela, Qt::Key_A);
        QVERIFY(temporizador()->isActive());
    }

    void bloqueiaEDesbloqueia_data()
    {
        QTest::addColumn<int>("minutos");
        QTest::addColumn<bool>("agora");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("um minuto") << 1 << false << "Bloqueado após 1 minuto sem uso.\nDigite a sua senha para continuar.";
        QTest::newRow("dois minutos") << 2 << false << "Bloqueado após 2 minutos sem uso.\nDigite a sua senha para continuar.";
        // The minutes in the message come from the interval actually used, so 0 reads as 10.
        QTest::newRow("zero vira dez") << 0 << false << "Bloqueado após 10 minutos sem uso.\nDigite a sua senha para continuar.";
        QTest::newRow("agora") << 5 << true << "Programa bloqueado.\nDigite a sua senha para continuar.";
    }
    void bloqueiaEDesbloqueia()
    {
        QFETCH(int, minutos);
        QFETCH(bool, agora);
        QFETCH(QString, mensagem);
        anfitriao.minutos = minutos;
        Janela janela;
        janela.resize(500, 400);
        janela.show();
        QWidget segunda;
        segunda.resize(300, 200);
        segunda.show();
        QVERIFY(QTest::qWaitForWindowExposed(&segunda));
        bloqueio()->iniciar(&janela);

        bool bloqueado = false;
        QString titulo, cabecalho, texto, login, erro, dicaEsqueci, dicaFechar;
        bool somenteLeitura = false, focoNaSenha = false, modalDeAplicacao = false, semFechar = false;
        int largura = 0, capasJanela = 0, capasSegunda = 0, capasNoDialogo = -1, bloqueiosNaHora = 0;
        QRect geometriaCapa;
        bool timerParado = false;
        // Everything is read inside the callback while the dialog is open, because by the time the
        // lock call returns the dialog is gone.
        Testes::aoAbrirModal([&](QWidget *d) {
            bloqueado = bloqueio()->estaBloqueado();
            timerParado = !temporizador()->isActive();
            bloqueiosNaHora = anfitriao.bloqueios;
            titulo = d->windowTitle();
            cabecalho = rotulo(d, "tituloBloqueio")->text();
            texto = rotulo(d, "mensagemBloqueio")->text();
            auto *campoLogin = d->findChild<QLineEdit *>(QStringLiteral("login"));
            login = campoLogin->text();
            somenteLeitura = campoLogin->isReadOnly();
            focoNaSenha = d->focusWidget() == d->findChild<QLineEdit *>(QStringLiteral("senha"));
            modalDeAplicacao = d->windowModality() == Qt::ApplicationModal;
            // The dialog has no close button: CustomizeWindowHint is on and WindowCloseButtonHint
            // is off.
            semFechar = !(d->windowFlags() & Qt::WindowCloseButtonHint) && (d->windowFlags() & Qt::CustomizeWindowHint);
            largura = d->width();
            dicaEsqueci = Testes::botao(d, QStringLiteral("Esqueci minha senha"))->toolTip();
            dicaFechar = Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->toolTip();
            capasJanela = Testes::capas(&janela).size();
            capasSegunda = Testes::capas(&segunda).size();
            capasNoDialogo = Testes::capas(d).size();
            // Guarded, so a missing cover fails the comparison below instead of crashing here.
            if (!Testes::capas(&janela).isEmpty())
                geometriaCapa = Testes::capas(&janela).first()->geometry();
            // A wrong password first, to capture the error text; then the right one ends the lock.
            Testes::tentarDesbloquear(d, QStringLiteral("errada"));
            erro = Testes::erroDoBloqueio(d);
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        if (agora)
            bloqueio()->bloquearAgora();
        else
            Testes::disparar(temporizador());

        QVERIFY(bloqueado);
        QVERIFY(timerParado);
        // The host's aoBloquear has already run once by the time the dialog shows.
        QCOMPARE(bloqueiosNaHora, 1);
        QCOMPARE(titulo, QStringLiteral("Tarvela bloqueado"));
        QCOMPARE(cabecalho, QStringLiteral("🔒 Tarvela bloqueado"));
        QCOMPARE(texto, mensagem);
        QCOMPARE(login, QStringLiteral("ana"));
        QVERIFY(somenteLeitura);
        QVERIFY(focoNaSenha);
        QVERIFY(modalDeAplicacao);
        QVERIFY(semFechar);
        QCOMPARE(largura, 380);
        QCOMPARE(dicaEsqueci,
                 QStringLiteral("Redefine a senha de acesso ao programa por um código enviado ao e-mail do cadastro"));
        QCOMPARE(dicaFechar, QStringLiteral("Fecha o Tarvela (como ao fechar normalmente)"));
        QCOMPARE(capasJanela, 1);
        QCOMPARE(capasSegunda, 1);
        // Every top-level window gets one cover except the lock dialog, and the main window's
        // cover fills it from 0,0 at 500 by 400.
        QCOMPARE(capasNoDialogo, 0);
        QCOMPARE(geometriaCapa, QRect(0, 0, 500, 400));
        QCOMPARE(erro, QStringLiteral("Senha incorreta."));

        QVERIFY(!bloqueio()->estaBloqueado());
        QCOMPARE(anfitriao.bloqueios, 1);
        QVERIFY(Testes::capas(&janela).isEmpty());
        QVERIFY(Testes::capas(&segunda).isEmpty());
        // Deferred deletions are flushed first, so a cover already scheduled for deletion no
        // longer counts as a child.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(janela.findChildren<BrivelAcesso::Interno::Ofuscador *>().isEmpty());
        // Armed again after the unlock.
        QVERIFY(temporizador()->isActive());
        QCOMPARE(janela.fechamentos, 0);
    }

    void textosDoAnfitriao()
    {
        BrivelAcesso::Produto p = anfitriao.produto();
        p.nome = QStringLiteral("Caixa");
        p.dicaEsqueci = QStringLiteral("pede um código");
        p.dicaFechar = QStringLiteral("sai de tudo");
        BrivelAcesso::configurar(p);
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        QStringList vistos;
        Testes::aoAbrirModal([&](QWidget *d) {
            vistos << d->windowTitle() << Testes::botao(d, QStringLiteral("Esqueci minha senha"))->toolTip()
                   << Testes::botao(d, QStringLiteral("Fechar o Caixa"))->toolTip();
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        // The window title and both tool tips come from the host's product fields, and the close
        // button's text follows the host's name.
        QCOMPARE(vistos, (QStringList{"Caixa bloqueado", "pede um código", "sai de tudo"}));
    }

    void capaAcompanhaAJanela()
    {
        Janela janela;
        janela.resize(400, 300);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        bloqueio()->iniciar(&janela);
        QRect antes, depois;
        Testes::aoAbrirModal([&](QWidget *d) {
            antes = Testes::capas(&janela).value(0)->geometry();
            // Resized during the lock; the short wait lets the resize be processed, so the cover
            // can follow it.
            janela.resize(700, 520);
            QTest::qWait(20);
            depois = Testes::capas(&janela).value(0)->geometry();
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QCOMPARE(antes, QRect(0, 0, 400, 300));
        QCOMPARE(depois, QRect(0, 0, 700, 520));
    }

    void escapeEFecharNaoDesbloqueiam()
    {
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        bool aberto1 = false, aberto2 = false, aberto3 = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            // Escape, close() and reject() each leave the dialog open and the lock on; only the
            // right password ends it.
            QTest::keyClick(d, Qt::Key_Escape);
            aberto1 = d->isVisible() && bloqueio()->estaBloqueado();
            d->close();
            aberto2 = d->isVisible() && bloqueio()->estaBloqueado();
            static_cast<QDialog *>(d)->reject();
            aberto3 = d->isVisible();
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QVERIFY(aberto1);
        QVERIFY(aberto2);
        QVERIFY(aberto3);
    }

    // One Enter is one attempt: the fifth wrong password by Enter starts the wait.
    void enterContaUmaVez()
    {
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        QStringList erros;
        Testes::aoAbrirModal([&](QWidget *d) {
            auto *senha = d->findChild<QLineEdit *>(QStringLiteral("senha"));
            for (int i = 0; i < 5; ++i) {
                senha->setText(QStringLiteral("errada"));
                // Each Return submits once: five wrong passwords make five checks, the fifth
                // adding the wait text, and the right password 31 s later is the sixth check.
                QTest::keyClick(senha, Qt::Key_Return);
                erros << Testes::erroDoBloqueio(d);
            }
            // Past the 30-second wait, so the last attempt is checked again.
            agora = agora.addSecs(31);
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QCOMPARE(erros.size(), 5);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(erros.at(i), QStringLiteral("Senha incorreta."));
        QCOMPARE(erros.at(4), QStringLiteral("Senha incorreta. Muitas tentativas: aguarde 30 segundos."));
        QCOMPARE(anfitriao.verificacoes, 6);
    }

    // Another login is refused with its own message and counts toward the five failures; during
    // the wait nothing is checked.
    void outroUsuarioEEspera()
    {
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        QStringList erros;
        int verificacoesNaEspera = -1;
        QString senhaDepois;
        Testes::aoAbrirModal([&](QWidget *d) {
            auto *login = d->findChild<QLineEdit *>(QStringLiteral("login"));
            // A different login with the right password is refused and its password field cleared;
            // it still counts as the first of five failures.
            login->setText(QStringLiteral("  bruno "));
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
            erros << Testes::erroDoBloqueio(d);
            senhaDepois = d->findChild<QLineEdit *>(QStringLiteral("senha"))->text();
            // The same login in another case is the same person.
            login->setText(QStringLiteral(" ANA "));
            // Four wrong passwords are failures 2 to 5, so the last one adds the 30-second wait.
            for (int i = 0; i < 4; ++i) {
                Testes::tentarDesbloquear(d, QStringLiteral("errada"));
                erros << Testes::erroDoBloqueio(d);
            }
            const int antes = anfitriao.verificacoes;
            // 12.5 s into the wait, 17.5 s remain and read as 18; the host's check is not called
            // at all.
            agora = agora.addMSecs(12500);
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
            erros << Testes::erroDoBloqueio(d);
            verificacoesNaEspera = anfitriao.verificacoes - antes;
            // 12.5 + 17.5 = 30 s, so the wait is over and the wrong password is checked and
            // reported plainly.
            agora = agora.addMSecs(17500);
            Testes::tentarDesbloquear(d, QStringLiteral("errada"));
            erros << Testes::erroDoBloqueio(d);
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QCOMPARE(erros.value(0), QStringLiteral("Só quem estava usando desbloqueia (ana). Outra pessoa: feche o Tarvela e "
                                                "entre com o seu login."));
        QCOMPARE(senhaDepois, QString());
        QCOMPARE(erros.value(1), QStringLiteral("Senha incorreta."));
        QCOMPARE(erros.value(4), QStringLiteral("Senha incorreta. Muitas tentativas: aguarde 30 segundos."));
        QCOMPARE(erros.value(5), QStringLiteral("Muitas tentativas. Aguarde 18 segundos."));
        QCOMPARE(verificacoesNaEspera, 0);
        QCOMPARE(erros.value(6), QStringLiteral("Senha incorreta."));
        QVERIFY(!bloqueio()->estaBloqueado());
    }

    // Each lock starts with a fresh count.
    void contagemPorBloqueio()
    {
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        for (int vez = 0; vez < 2; ++vez) {
            QString ultimo;
            Testes::aoAbrirModal([&](QWidget *d) {
                // Four failures per lock: if the count carried over, the second round would reach
                // the wait and show a different text.
                for (int i = 0; i < 4; ++i)
                    Testes::tentarDesbloquear(d, QStringLiteral("errada"));
                ultimo = Testes::erroDoBloqueio(d);
                Testes::tentarDesbloquear(d, QStringLiteral("1234"));
            });
            bloqueio()->bloquearAgora();
            QCOMPARE(ultimo, QStringLiteral("Senha incorreta."));
        }
    }

    // A time-out, a reload or a second call while the dialog is open never opens a second lock.
    void nuncaEmpilha()
    {
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        int dialogos = 0, bloqueiosNaHora = 0;
        bool timerDepoisDeRecarregar = true;
        Testes::aoAbrirModal([&](QWidget *d) {
            // Inside the open lock each of these paths must do nothing: no second dialog, no
            // second aoBloquear, and a timer still stopped after a reload or after activity in the
            // dialog.
            Testes::disparar(temporizador());
            bloqueio()->bloquear();
            bloqueio()->bloquearAgora();
            bloqueio()->recarregar();
            timerDepoisDeRecarregar = temporizador()->isActive();
            QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("senha")), Qt::Key_A);
            QTest::mouseMove(d, QPoint(10, 10));
            timerDepoisDeRecarregar = timerDepoisDeRecarregar || temporizador()->isActive();
            QTest::qWait(30);
            dialogos = Testes::dialogosDeBloqueio();
            bloqueiosNaHora = anfitriao.bloqueios;
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QCOMPARE(dialogos, 1);
        QCOMPARE(bloqueiosNaHora, 1);
        QVERIFY(!timerDepoisDeRecarregar);
        // Rearmed once the lock ends.
        QVERIFY(temporizador()->isActive());
    }

    // A dialog that was open when the time ran out is covered too: it is no way around the lock.
    void dialogoAbertoTambemECoberto()
    {
        Janela janela;
        janela.resize(500, 400);
        janela.show();
        bloqueio()->iniciar(&janela);
        int capasNoModal = -1, capasDepois = -1;
        bool modalAindaAberto = false;
        QWidget *ativoNoBloqueio = nullptr;
        QDialog modal(&janela);
        modal.setWindowTitle(QStringLiteral("Uma pergunta qualquer"));
        modal.resize(300, 200);
        // The outer callback runs in the ordinary modal opened by exec; firing the timer from
        // there opens the lock, whose callback runs nested inside it.
        Testes::aoAbrirModal([&](QWidget *m) {
            Testes::aoAbrirModal([&](QWidget *d) {
                ativoNoBloqueio = QApplication::activeModalWidget();
                capasNoModal = Testes::capas(m).size();
                Testes::tentarDesbloquear(d, QStringLiteral("1234"));
            });
            Testes::disparar(temporizador());
            // After the unlock the modal's cover is gone and the modal is still open.
            capasDepois = Testes::capas(m).size();
            modalAindaAberto = m->isVisible();
            static_cast<QDialog *>(m)->accept();
        });
        modal.exec();
        QVERIFY(ativoNoBloqueio && ativoNoBloqueio->objectName() == QStringLiteral("dialogoSenha"));
        QCOMPARE(capasNoModal, 1);
        QCOMPARE(capasDepois, 0);
        QVERIFY(modalAindaAberto);
    }

    // A window that shows up while locked (a late message) is covered as well; the lock's own
    // question is not.
    void janelaQueApareceNoBloqueio()
    {
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        QWidget tardia;
        tardia.resize(250, 150);
        int capasTardia = -1, capasNaPergunta = -1;
        Testes::aoAbrirModal([&](QWidget *d) {
            // Shown while locked; the short wait lets the show be processed before the cover is
            // counted.
            tardia.show();
            QTest::qWait(10);
            capasTardia = Testes::capas(&tardia).size();
            // The close confirmation opened by the lock gets no cover, and answering No keeps the
            // lock.
            Testes::aoAbrirModal([&](QWidget *pergunta) {
                capasNaPergunta = Testes::capas(pergunta).size();
                static_cast<QMessageBox *>(pergunta)->button(QMessageBox::No)->click();
            });
            Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->click();
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QCOMPARE(capasTardia, 1);
        QCOMPARE(capasNaPergunta, 0);
        // Covers on windows that appeared during the lock are removed at unlock as well.
        QVERIFY(Testes::capas(&tardia).isEmpty());
    }

    void menuAbertoSeFecha()
    {
        Janela janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        bloqueio()->iniciar(&janela);
        QMenu menu(&janela);
        menu.addAction(QStringLiteral("Uma ação"));
        menu.popup(janela.mapToGlobal(QPoint(10, 10)));
        // The menu must really be visible before the lock, or the check below would prove nothing.
        QVERIFY(QTest::qWaitFor([&] { return menu.isVisible(); }));
        bool menuNaHora = true;
        Testes::aoAbrirModal([&](QWidget *d) {
            menuNaHora = menu.isVisible();
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QVERIFY(!menuNaHora);
    }

    // "Fechar o Tarvela" answered No keeps the lock.
    void fecharRespondidoNao()
    {
        Janela janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        QString titulo, texto;
        QMessageBox::StandardButton padrao = QMessageBox::NoButton;
        bool aindaBloqueado = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            Testes::aoAbrirModal([&](QWidget *w) {
                auto *caixa = static_cast<QMessageBox *>(w);
                titulo = caixa->windowTitle();
                texto = caixa->text();
                // No is the default, so a stray Enter does not close the program.
                padrao = caixa->standardButton(caixa->defaultButton());
                caixa->button(QMessageBox::No)->click();
            });
            Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->click();
            aindaBloqueado = d->isVisible() && bloqueio()->estaBloqueado();
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QCOMPARE(titulo, QStringLiteral("Fechar o Tarvela"));
        QCOMPARE(texto, QStringLiteral("Fechar o Tarvela agora?\n\nO que não tiver sido salvo nas janelas abertas será perdido."));
        QCOMPARE(padrao, QMessageBox::No);
        QVERIFY(aindaBloqueado);
        QCOMPARE(janela.fechamentos, 0);
    }

    // Yes closes the main window the normal way and ends the event loop (another window is still
    // open when the main one closes, so only the lock's own quit can end it).
    void fecharRespondidoSim()
    {
        Janela janela;
        janela.show();
        QWidget outra;
        outra.show();
        bloqueio()->iniciar(&janela);
        bool bloqueadoNoFechamento = true;
        int capasAoFechar = -1;
        // Run from inside the event loop because Yes ends it with code 0; the guard exits with 99
        // after 15 s if the loop never ends.
        QTimer::singleShot(0, this, [&] {
            Testes::aoAbrirModal([&](QWidget *d) {
                Testes::aoAbrirModal([&](QWidget *w) {
                    static_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
                });
                Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->click();
            });
            bloqueio()->bloquearAgora();
            // By the time the lock call returns, the lock is off and the other window's cover is
            // gone.
            bloqueadoNoFechamento = bloqueio()->estaBloqueado();
            capasAoFechar = Testes::capas(&outra).size();
        });
        QTimer guarda;
        guarda.setSingleShot(true);
        connect(&guarda, &QTimer::timeout, qApp, [] { qApp->exit(99); });
        guarda.start(15000);
        const int codigo = qApp->exec();
        QCOMPARE(codigo, 0);
        QCOMPARE(janela.fechamentos, 1);
        QVERIFY(!janela.isVisible());
        QVERIFY(!bloqueadoNoFechamento);
        QCOMPARE(capasAoFechar, 0);
    }

    // A main window that refuses to close locks again instead of being left open.
    void janelaQueRecusaFecharBloqueiaDeNovo()
    {
        Janela janela;
        janela.recusar = true;
        janela.show();
        bloqueio()->iniciar(&janela);
        int segundos = 0;
        Testes::aoAbrirModal([&](QWidget *d) {
            // Yes is answered and the window refuses, so a second lock follows; its callback
            // unlocks it, and aoBloquear ends up called twice.
            Testes::aoAbrirModal([&](QWidget *w) {
                static_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
            });
            // The second lock opens once the first one ended.
            Testes::aoAbrirModal([&](QWidget *d2) {
                ++segundos;
                Testes::tentarDesbloquear(d2, QStringLiteral("1234"));
            });
            Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->click();
        });
        bloqueio()->bloquearAgora();
        QCOMPARE(janela.fechamentos, 1);
        // The second lock opens only after the first has ended, so the test waits up to 10 s for
        // it.
        QVERIFY(QTest::qWaitFor([&] { return segundos == 1 && !bloqueio()->estaBloqueado(); }, 10000));
        QCOMPARE(anfitriao.bloqueios, 2);
        QVERIFY(janela.isVisible());
    }

    void capaBorrada()
    {
        // A null pixmap and one 10 pixels wide give no cover; 11 by 20 is enough and keeps its
        // size.
        QVERIFY(BrivelAcesso::Interno::capaBorrada(QPixmap()).isNull());
        QPixmap estreita(10, 300);
        estreita.fill(Qt::white);
        QVERIFY(BrivelAcesso::Interno::capaBorrada(estreita).isNull());
        QPixmap pequena(11, 20);
        pequena.fill(Qt::white);
        QCOMPARE(BrivelAcesso::Interno::capaBorrada(pequena).size(), QSize(11, 20));

        // Sharp black-on-white lines come out as an even, darkened grey: nothing stays readable.
        QPixmap foto(400, 240);
        foto.fill(Qt::white);
        {
            QPainter p(&foto);
            p.setPen(Qt::black);
            for (int y = 0; y < 240; y += 4)
                p.drawLine(0, y, 399, y);
        }
        const QImage capa = BrivelAcesso::Interno::capaBorrada(foto).toImage();
        QCOMPARE(capa.size(), QSize(400, 240));
        int minimo = 255, maximo = 0;
        // Samples away from a 20-pixel border, every 3rd row and 7th column, to measure the spread
        // of grey.
        for (int y = 20; y < 220; y += 3) {
            for (int x = 20; x < 380; x += 7) {
                const int cinza = qGray(capa.pixel(x, y));
                minimo = qMin(minimo, cinza);
                maximo = qMax(maximo, cinza);
            }
        }
        // A spread of at most 12 grey levels means no line can be told apart.
        QVERIFY2(maximo - minimo <= 12, qPrintable(QStringLiteral("%1..%2").arg(minimo).arg(maximo)));
        // A white window under black at alpha 140 would be about 115; these lines darken it further.
        QVERIFY2(maximo <= 116, qPrintable(QString::number(maximo)));
    }

    // A window too narrow to picture gets the plain dark colour.
    void capaLisa()
    {
        Janela janela;
        // 10 pixels wide, too narrow for a blurred picture, so the cover has no image and paints
        // the flat colour.
        janela.setFixedSize(10, 120);
        janela.show();
        bloqueio()->iniciar(&janela);
        QColor cor;
        bool semFoto = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            auto *capa = janela.findChild<BrivelAcesso::Interno::Ofuscador *>();
            semFoto = capa && capa->capa().isNull();
            if (capa)
                cor = capa->grab().toImage().pixelColor(5, 60);
            Testes::tentarDesbloquear(d, QStringLiteral("1234"));
        });
        bloqueio()->bloquearAgora();
        QVERIFY(semFoto);
        // The flat colour of a cover with no picture, as RGB.
        QCOMPARE(cor, QColor(25, 28, 33));
    }
};

QTEST_MAIN(TestBloqueioInatividade)
#include "test_bloqueio_inatividade.moc"

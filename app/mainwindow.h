#pragma once

#include <QMainWindow>

class QButtonGroup;
class QNetworkAccessManager;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ConsultarView;
class MeuCadastroView;

// The program's main window: the side panel with the navigation buttons, the stack of screens.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Puts the screen on the stack with its navigation button; returns its stack index.
    int adicionarTela(const QString &texto, QWidget *tela);
    // Checks the screen's button (when it has one) and makes the screen current.
    void mostrarTela(int indice);
    // Applies the theme and letter size to the whole application; a negative size takes the stored one.
    void aplicarTema(const QString &tema, int tamanhoLetra);
    // The registration button's text and height from the stored registration state.
    void atualizarSituacao();

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    // The brand, the registration button, "Sobre" and "Sair"; the screens' buttons come in with the screens.
    void criarPainelLateral();
    // The four screens on the stack, wired to each other and to this window.
    void criarTelas();
    void iniciarConsultaDoEmail();

    QWidget *painelLateral_ = nullptr;
    QVBoxLayout *layoutLateral_ = nullptr;
    QButtonGroup *botoes_ = nullptr;
    QStackedWidget *telas_ = nullptr;
    // Where the next navigation button goes in the side panel, above the stretch.
    int posicaoDoProximoBotao_ = 0;
    ConsultarView *consultar_ = nullptr;
    MeuCadastroView *meuCadastro_ = nullptr;
    // Shared by the e-mail check and the new-version button.
    QNetworkAccessManager *rede_ = nullptr;
    QPushButton *botaoCadastro_ = nullptr;
};

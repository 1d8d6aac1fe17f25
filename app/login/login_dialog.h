#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

namespace BrivelAcesso {
class LimiteTentativas;
}

// The local login outside the inactivity lock: entering at opening, creating the login when it is
// switched on, changing it. Opened only through the three static functions.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    enum Modo { Criar = 0, Entrar = 1, Alterar = 2 };

    LoginDialog(Modo modo, QWidget *parent = nullptr);

    // True when the credentials were stored.
    static bool criar(QWidget *pai);
    static bool alterar(QWidget *pai);
    // True when the program may open: at once when no login is on, else after a good login.
    static bool entrarNaAbertura();

    // The opening's failures and wait, shared by every enter-mode dialog of the run.
    static BrivelAcesso::LimiteTentativas &tentativas();

private:
    void montar();
    // The mode's fields (the current password when changing, the confirmation when creating or changing).
    void criarCampos();
    QDialogButtonBox *criarBotoes();
    void aceitar();
    void aceitarEntrada(const QString &login, const QString &senha);
    void aceitarCadastro(const QString &login, const QString &senha);
    void esqueci();
    void avisar(QLineEdit *campo, const QString &texto, const QString &titulo = QString());

    Modo modo_;
    QLineEdit *login_ = nullptr;
    QLineEdit *senhaAtual_ = nullptr;
    QLineEdit *senha_ = nullptr;
    QLineEdit *confirmacao_ = nullptr;
};

#pragma once

// Header only, for the tests that link the application: an installation registered with the fake
// maker's service (e-mail confirmed) and a local login switched on, and a walk through the
// password reset dialog with the code the fake mailed.

#include "login/auth_sistema.h"
#include "cadastro_no_servico.h"
#include "dialogo_modal.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>

namespace Testes {

inline const QString loginDeTeste = QStringLiteral("ana");
inline const QString senhaDeTeste = QStringLiteral("velha123");

// Registers through the program's client with the e-mail confirmed at once, wires the access
// library to the program and creates the login; true when all of it worked.
inline bool registrarComLogin(ComServico &ambiente)
{
    ambiente.servico.confirmarNoCadastro = true;
    if (!ambiente.pronto() || !cadastrar())
        return false;
    AuthSistema::configurarModuloAcesso();
    return AuthSistema::definirCredenciais(loginDeTeste, senhaDeTeste);
}

inline QLineEdit *campoDoDialogo(QWidget *dialogo, const char *nome)
{
    return dialogo->findChild<QLineEdit *>(QString::fromLatin1(nome));
}

// On an open reset dialog: asks for the code, types the one the fake mailed, sets the new login
// and password and confirms the success box.
inline void redefinirNoDialogo(QWidget *dialogo, ServicoFalso &servico, const QString &login, const QString &senha)
{
    botao(dialogo, QStringLiteral("Enviar o código"))->click();
    campoDoDialogo(dialogo, "codigo")->setText(servico.ultimoEmail().codigo);
    botao(dialogo, QStringLiteral("Confirmar o código"))->click();
    campoDoDialogo(dialogo, "login")->setText(login);
    campoDoDialogo(dialogo, "novaSenha")->setText(senha);
    campoDoDialogo(dialogo, "confirmacao")->setText(senha);
    aoAbrirModal([](QWidget *caixa) {
        if (auto *mb = qobject_cast<QMessageBox *>(caixa))
            mb->button(QMessageBox::Ok)->click();
    });
    botao(dialogo, QStringLiteral("Redefinir a senha"))->click();
}

} // namespace Testes

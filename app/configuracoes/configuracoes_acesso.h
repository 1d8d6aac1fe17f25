#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The settings screen's "Acesso ao Tarvela" group: the login at opening and the inactivity lock,
// edited with the rest of the screen's form. Switching the login on creates the credentials;
// switching it off asks for the current password.
class GrupoAcesso : public QGroupBox
{
    Q_OBJECT
public:
    explicit GrupoAcesso(QWidget *parent = nullptr);

    void carregar();
    // Before anything is stored: creates the credentials or checks the current password when the
    // login box changed; false stops the save.
    bool conferir();
    void gravar();
    void travar(bool travado);
    // "Trocar o login e a senha...", placed by the screen under its form buttons.
    QPushButton *botaoTrocar() const { return trocar_; }

private:
    // The lock's check box, minutes and explanation, on one indented line.
    void criarLinhaBloqueio();
    void mostrarBloqueio();
    void trocarSenha();

    QLabel *aviso_ = nullptr;
    QCheckBox *login_ = nullptr;
    QWidget *linhaBloqueio_ = nullptr;
    QCheckBox *bloqueio_ = nullptr;
    QSpinBox *minutos_ = nullptr;
    QPushButton *trocar_ = nullptr;
    bool travado_ = true;
    bool desligarAoGravar_ = false;
};

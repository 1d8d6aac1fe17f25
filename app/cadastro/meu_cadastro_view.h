#pragma once

#include "cadastro/ativacao.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QSpacerItem;

namespace KitTela::Disposicao {
class No;
}

// "Meu cadastro": the optional registration with the maker's service, its editing, and the way
// back into the e-mail confirmation.
class MeuCadastroView : public QWidget
{
    Q_OBJECT
public:
    explicit MeuCadastroView(QWidget *parent = nullptr);

    // The stored record into the form; texts, visibility and lock from the registration state.
    void carregar();
    void travar(bool travado);
    void atualizarBotoes();
    bool fichaMudou() const;
    void cadastrar();
    void salvar();
    void confirmarEmail();

Q_SIGNALS:
    void cadastroMudou();

private:
    // The form's fields, and the row of the edit buttons and the links; each laid out by the constructor.
    KitTela::Disposicao::No criarFicha();
    KitTela::Disposicao::No criarLinhaDeEdicao();
    Ativacao::Cadastro ficha() const;
    void editar();
    void aviso(const QString &texto);

    QNetworkAccessManager *rede_ = nullptr;
    QLabel *situacao_ = nullptr;
    QLabel *tokenSemCofre_ = nullptr;
    QLineEdit *nome_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLineEdit *cidade_ = nullptr;
    QComboBox *uf_ = nullptr;
    QCheckBox *aceite_ = nullptr;
    QPushButton *editar_ = nullptr;
    QPushButton *cancelar_ = nullptr;
    QPushButton *cadastrar_ = nullptr;
    QPushButton *confirmarEmail_ = nullptr;
    QSpacerItem *antesDosLinks_ = nullptr;
    bool ocupado_ = false;
    bool editavel_ = true;
};

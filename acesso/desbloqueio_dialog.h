#pragma once

#include "limite_tentativas.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// The unlock dialog: only the login in use unlocks; it ends by unlocking, by a successful
// reset, or by closing the program (result `fecharPrograma`), never by Escape or the close gesture.
namespace BrivelAcesso::Interno {

class DialogoSenha : public QDialog
{
    Q_OBJECT
public:
    static constexpr int fecharPrograma = 2;

    // `minutos` 0: a lock without an idle time.
    DialogoSenha(QWidget *pai, int minutos);

    // One unlock attempt with what the fields hold.
    void tentar();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    // "🔒 <nome> bloqueado", bold and larger than the dialog's text.
    QLabel *criarTitulo(const QString &nome);
    void esqueci();
    void fechar();
    void erro(const QString &texto);

    QLineEdit *login_ = nullptr;
    QLineEdit *senha_ = nullptr;
    QLabel *erro_ = nullptr;
    LimiteTentativas limite_;
};

} // namespace BrivelAcesso::Interno

#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QTimer;

namespace ConfirmacaoEmail {
struct Reacao;
}

// "Confirme o seu e-mail": watches the confirmation on the service every 10 s, takes the mailed
// code, resends the message, and closes itself once the address is confirmed.
class ConfirmacaoEmailDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConfirmacaoEmailDialog(QWidget *parent = nullptr);

    // The modal dialog, started and run; true when the confirmation arrived while it was open.
    // `corrigir` (optional) tells whether the user asked to correct the address.
    static bool abrir(QWidget *pai, bool *corrigir = nullptr);

    // First status request and the periodic ones; call before exec().
    void comecar();
    bool confirmado() const { return confirmado_; }
    bool corrigir() const { return corrigir_; }

protected:
    void showEvent(QShowEvent *evento) override;

private:
    // The code field and its button, which wait for six digits; the status poll and the resend's wait.
    void criarCodigo();
    void criarTemporizadores();
    // Grows the dialog to what its wrapped texts need at its width (they change with each reply).
    void ajustar();
    void consultar();
    void confirmarCodigo();
    void reenviar();
    void aplicar(const ConfirmacaoEmail::Reacao &reacao);
    void confirmar();

    QNetworkAccessManager *rede_ = nullptr;
    QTimer *consulta_ = nullptr;
    QTimer *reabilitar_ = nullptr;
    QLabel *endereco_ = nullptr;
    QLabel *situacao_ = nullptr;
    QLineEdit *codigo_ = nullptr;
    QPushButton *confirmarCodigo_ = nullptr;
    QPushButton *reenviar_ = nullptr;
    bool confirmado_ = false;
    bool corrigir_ = false;
};

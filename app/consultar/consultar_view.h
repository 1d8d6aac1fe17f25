#pragma once

#include <QWidget>

class AvisoJaConsultado;
class QLabel;
class QLineEdit;
class QPushButton;

// The consult screen: the document (masked while typed), an optional name, and the way into
// the consultation dialog; it reads the bureau settings afresh for every decision.
class ConsultarView : public QWidget
{
    Q_OBJECT
public:
    explicit ConsultarView(QWidget *parent = nullptr);

    // Readiness line and configure button from the stored settings, then the document again.
    void atualizar();

Q_SIGNALS:
    void consultaGravada();
    void irParaConfiguracoes();

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
    void criarCampos();
    void criarBotoes();
    void ligar();
    void formatarDocumento();
    void conferirDocumento();
    void consultar();

    QLabel *prontidao_ = nullptr;
    QLineEdit *documento_ = nullptr;
    QLabel *retornoDocumento_ = nullptr;
    AvisoJaConsultado *jaConsultado_ = nullptr;
    QLineEdit *nome_ = nullptr;
    QPushButton *botaoConsultar_ = nullptr;
    QPushButton *botaoConfigurar_ = nullptr;
};

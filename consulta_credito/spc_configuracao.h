#pragma once

#include "spc_consulta.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ConsultaCreditoTelas {

// Where the host keeps the operator settings; any callback may be absent.
struct Armazem {
    std::function<ConsultaCredito::Config()> ler;
    std::function<bool(const ConsultaCredito::Config &config, QString *erro)> salvar;
    std::function<bool()> podeAlterar;
};

// The bureau operator settings panel: locked until "Alterar", with the product listing and picker.
class Configuracao : public QWidget
{
    Q_OBJECT

public:
    Configuracao(const Armazem &armazem, const QString &introducao, QWidget *parent = nullptr);

    void carregar();
    void travar(bool travado);
    void atualizarSalvar();
    void salvar();
    void verProdutos();

private:
    // The operator, the two products and the environment; the connections of the fields and buttons.
    void criarCampos();
    void ligar();
    void concluirListagem(const ConsultaCredito::Config &tentada, const QList<ConsultaCredito::Produto> &produtos,
                          const QString &erro);
    void usarProduto(QLineEdit *destino, const QString &codigo);
    void atualizarVerProdutos();
    ConsultaCredito::Config daTela() const;

    Armazem armazem_;
    QLineEdit *operador_ = nullptr;
    QLineEdit *produtoPf_ = nullptr;
    QLineEdit *produtoPj_ = nullptr;
    QComboBox *ambiente_ = nullptr;
    QPushButton *alterar_ = nullptr;
    QPushButton *cancelar_ = nullptr;
    QPushButton *salvar_ = nullptr;
    QPushButton *produtos_ = nullptr;
    QString salvo_;
    // A listing request is in flight: the button stays busy whatever the lock state does.
    bool perguntando_ = false;
};

} // namespace ConsultaCreditoTelas

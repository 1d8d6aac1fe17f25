#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace BrivelAcesso {

// "Esqueci minha senha": a six-digit code mailed by the maker's service proves the user owns the
// registration's mailbox; the service then authorises the host to store a new login and password
// here. The password itself never travels.
class SenhaDesktopDialog : public QDialog
{
    Q_OBJECT
public:
    enum Pagina { Pedido = 0, Codigo = 1, NovaSenha = 2 };

    // Checks what the reset needs, runs the dialog over `pai`; true only when new credentials
    // were stored.
    static bool redefinir(QWidget *pai);

    explicit SenhaDesktopDialog(QWidget *pai = nullptr);

    // The longest wait for one reply of the service (25 s); a test may shorten it
    // (0 or less restores it).
    static int esperaMs();
    static void usarEsperaMs(int ms);

    bool redefiniu() const { return redefiniu_; }
    Pagina paginaAtual() const { return atual_; }
    void reject() override;

private:
    void montar();
    QWidget *montarPedido();
    QWidget *montarCodigo();
    QWidget *montarNovaSenha();
    void irPara(Pagina pagina, const QString &mensagem);
    void ocupado(bool sim);
    void mostrar(const QString &mensagem);
    // One call to the service, waited for in a local loop; returns the status, 0 without a reply.
    int chamar(const QString &caminho, const QJsonObject &corpo, QJsonObject *resposta);
    void solicitar();
    void confirmar();
    void concluir();

    QNetworkAccessManager rede_;
    QWidget *paginas_ = nullptr;
    QList<QWidget *> lista_;
    Pagina atual_ = Pedido;
    QLabel *status_ = nullptr;
    QLabel *textoCodigo_ = nullptr;
    QLineEdit *codigo_ = nullptr;
    QLineEdit *login_ = nullptr;
    QLineEdit *senha_ = nullptr;
    QLineEdit *confirmacao_ = nullptr;
    QPushButton *principal_[3] = {};
    QString autorizacao_;
    bool ocupado_ = false;
    bool redefiniu_ = false;
};

} // namespace BrivelAcesso

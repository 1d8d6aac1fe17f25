#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QWidget;

// The access library (inactivity lock, password reset by e-mailed code) knows nothing of its
// host: the host describes itself once in a Produto, and the library reads the stored copy.
namespace BrivelAcesso {

// Reply of the maker's service: HTTP status (0 when no answer arrived) and the reply's object.
using RespostaServico = std::function<void(int status, const QJsonObject &objeto)>;

struct Produto {
    QString nome;
    QString suporte;              // appended to the reset's configuration and server problems
    QString origemDoEmail;        // where the reset code goes, as shown on the first reset page
    QString sessaoAberta;         // what must be open here for the service; empty: nome
    QString avisoRedefinicao;     // rich text on the reset pages; empty: the library's own
    QString notaPosRedefinicao;   // paragraph after the reset's success message
    QString dicaEsqueci;          // tool tip of the lock's "Esqueci minha senha"
    QString dicaFechar;           // tool tip of the lock's close button

    std::function<QString()> loginAtual;
    std::function<bool(const QString &login, const QString &senha, QString *erro)> verificarCredenciais;
    std::function<bool(const QString &login, const QString &senha, QString *erro)> definirCredenciais;
    std::function<QString()> tokenApi;
    std::function<bool(QWidget *pai)> podeRedefinir;
    // Sends one request to the maker's service and calls the reply callback exactly once.
    std::function<void(QNetworkAccessManager *rede, const QString &caminho, const QJsonObject &corpo,
                       RespostaServico resposta)>
        requisitar;
    std::function<int()> minutosBloqueio;
    std::function<bool()> bloqueioAtivo;
    std::function<void()> aoBloquear;
};

// Replaces the stored description (an empty callback empties the stored one).
void configurar(const Produto &produto);
const Produto &produto();
// sessaoAberta, or nome when that is empty.
QString oQueFicaAberto();

} // namespace BrivelAcesso

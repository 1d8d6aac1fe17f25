#pragma once

#include "servidor_falso.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A fake maker's service: the fake HTTP server with the service's calls and their state, for
// the tests (through TARVELA_API) and the demo. A test picks an error for the next call with
// enfileirar(caminho, ServicoFalso::erro(...)), which goes before the stateful answer, or for
// every call with forcar(); Qt resends a request once when the connection closes without an
// answer, so "no answer" wants forcar().
namespace Testes {

// A message the service "mailed": the demo prints it, a test reads the code from it.
struct EmailEnviado {
    QString motivo;   // "confirmacao", "senha"
    QString para;
    QString codigo;
    QString link;
};

class ServicoFalso : public ServidorFalso
{
    Q_OBJECT
public:
    static QByteArray caminhoInstalacoes();   // POST /v1/instalacoes
    static QByteArray caminhoCadastro();      // PUT /v1/vantiro/cadastro
    static QByteArray caminhoEmail();         // GET /v1/vantiro/email
    static QByteArray caminhoConfirmar();     // POST /v1/vantiro/email/confirmar
    static QByteArray caminhoReenviar();      // POST /v1/vantiro/email/reenviar
    static QByteArray caminhoLink();          // GET, the link inside the message
    static QByteArray caminhoSenhaSolicitar(); // POST /v1/vantiro/senha/solicitar
    static QByteArray caminhoSenhaConfirmar(); // POST /v1/vantiro/senha/confirmar
    static QByteArray caminhoSenhaConcluir();  // POST /v1/vantiro/senha/concluir

    // A confirmation in progress: the first one, or a change of a confirmed address.
    struct Pendente {
        QString email;
        QString codigo;
        QString chaveLink;
        int tentativas = 0;
        QDateTime expiraEm;
        bool troca = false;
    };

    // A password reset in progress: the mailed code, then the authorisation it bought.
    struct Redefinicao {
        QString codigo;
        int tentativas = 0;
        QDateTime expiraEm;
        QString autorizacao;
        QDateTime autorizacaoExpiraEm;
    };

    struct Instalacao {
        QString token;
        QString instalacaoId;
        QString idSistema;
        qint64 tenant = 0;
        QString nome;
        QString email;
        QString cidade;
        QString uf;
        bool emailConfirmado = false;
        QJsonObject aceiteTermos;
        std::optional<Pendente> pendente;
        int reenvios = 0;
        std::optional<Redefinicao> redefinicao;
        int senhasRedefinidas = 0;
    };

    // How the service behaves; a test may change these at any time.
    bool confirmarNoCadastro = false;       // registration answers with the e-mail already confirmed
    bool registrarAceite = true;            // answers "aceite_termos": "registrado"
    bool falharEmail = false;               // resend answers "email_falhou"
    int tentativasPorCodigo = 5;
    int limiteReenvios = 3;
    qint64 esperaReenviosMs = 3600000;      // how far "tentar_depois_em" lies
    qint64 validadeMs = 24 * 3600 * 1000LL; // of the link and the code
    bool redefinirSoComEmailConfirmado = true; // the reset mails only a confirmed address
    int tentativasPorCodigoDeSenha = 5;
    qint64 validadeSenhaMs = 10 * 60 * 1000LL;  // of the reset code and of its authorisation

    explicit ServicoFalso(QObject *parent = nullptr);

    // {"erro": codigo, ...extras} with the status.
    static RespostaFalsa erro(int status, const QByteArray &codigo, const QJsonObject &extras = {});
    static RespostaFalsa semCorpo(int status);

    // Every call to `caminho` gets `resposta` until liberar(caminho).
    void forcar(const QByteArray &caminho, const RespostaFalsa &resposta);
    void liberar(const QByteArray &caminho);

    // An installation the service already knows (a demo database from an earlier run, a test
    // that starts registered).
    void adotar(const Instalacao &instalacao);
    QList<Instalacao> instalacoes() const;
    std::optional<Instalacao> instalacao(const QString &token) const;

    QList<EmailEnviado> emails() const { return emails_; }
    EmailEnviado ultimoEmail() const;
    // What opening the mailed link does; false when the link is unknown or out of date.
    bool abrirLink(const QString &link);
    // Makes every pending code and link out of date (reset codes and authorisations too).
    void vencerPendentes();

Q_SIGNALS:
    void emailEnviado(const Testes::EmailEnviado &email);

protected:
    // The installation that the request's "Authorization: Bearer" and "X-Instalacao" name;
    // null with `recusa` filled when they do not match one.
    Instalacao *autenticar(const PedidoRecebido &pedido, RespostaFalsa *recusa);
    // The same, and the request's JSON body; a body that is no JSON object is refused with 400 "corpo_invalido".
    Instalacao *autenticarComCorpo(const PedidoRecebido &pedido, QJsonObject *corpo, RespostaFalsa *recusa);
    void enviarEmail(const QString &motivo, const QString &para, const QString &codigo, const QString &link);
    static QString mascarar(const QString &email);
    static QString novoCodigo();
    static QJsonObject corpoDe(const PedidoRecebido &pedido, bool *ok);
    // Handles `caminho` for `metodo` only; other verbs get 405.
    void rota(const QByteArray &caminho, const QByteArray &metodo, Tratador tratador);

private:
    RespostaFalsa registrar(const PedidoRecebido &pedido);
    RespostaFalsa atualizar(const PedidoRecebido &pedido);
    RespostaFalsa situacao(const PedidoRecebido &pedido);
    RespostaFalsa confirmar(const PedidoRecebido &pedido);
    RespostaFalsa reenviar(const PedidoRecebido &pedido);
    RespostaFalsa link(const PedidoRecebido &pedido);
    RespostaFalsa solicitarSenha(const PedidoRecebido &pedido);
    RespostaFalsa confirmarSenha(const PedidoRecebido &pedido);
    RespostaFalsa concluirSenha(const PedidoRecebido &pedido);
    void comecarConfirmacao(Instalacao &instalacao, const QString &email, bool troca);
    void concluir(Instalacao &instalacao);

    QHash<QByteArray, RespostaFalsa> forcadas_;
    QMap<QString, Instalacao> porToken_;
    QList<EmailEnviado> emails_;
    qint64 proximoTenant_ = 1001;
};

} // namespace Testes

Q_DECLARE_METATYPE(Testes::EmailEnviado)

/*
 * Talks to a PostgreSQL server just far enough to learn three things, then drops the connection:
 * whether it speaks TLS, which certificate chain it shows and, on request, which login method it
 * asks for. ler creates a Leitor, a child of the caller's context, that moves through Etapa as
 * socket signals arrive and fills one Leitura. terminar is the single exit: it aborts the socket,
 * schedules the Leitor's deletion and calls back once. lerAgora wraps ler in a local event loop.
 * impressao formats a SHA-256 fingerprint, and ancora picks the root certificates that libpq would
 * need for a chain.
 */
#include "compartilhado/servidor_tls.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QtEndian>

namespace ServidorTls {

namespace {

// PostgreSQL's request to switch the connection to TLS, and its protocol 3.0.
const quint32 kPedidoSsl = 80877103;
const quint32 kProtocolo = 196608;

// Four bytes, most significant first, which is how the protocol sends its integers.
QByteArray inteiro(quint32 valor)
{
    QByteArray b(4, '\0');
    qToBigEndian(valor, b.data());
    return b;
}

// A start-up packet is laid out as a length, the protocol number, and key/value pairs each ended
// by a zero byte, with one more zero byte closing the list.
QByteArray mensagemDeInicio(const QString &usuario, const QString &banco)
{
    QByteArray corpo = inteiro(kProtocolo);
    const auto par = [&corpo](const char *chave, const QString &valor) {
        corpo += chave;
        corpo += '\0';
        corpo += valor.toUtf8();
        corpo += '\0';
    };
    par("user", usuario);
    par("database", banco);
    par("application_name", QStringLiteral("Tarvela"));
    corpo += '\0';
    // The length counts its own four bytes, so a body of 60 bytes gives a length of 64.
    return inteiro(quint32(corpo.size() + 4)) + corpo;
}

// Reads the code from the server's first authentication message. Any code not listed becomes
// Outra.
Autenticacao doCodigo(quint32 codigo)
{
    switch (codigo) {
    case 0:
        return Autenticacao::Nenhuma;
    case 3:
        return Autenticacao::SenhaAberta;
    case 5:
        return Autenticacao::Md5;
    case 10:
        return Autenticacao::Scram;
    default:
        return Autenticacao::Outra;
    }
}

class Leitor : public QObject
{
public:
    Leitor(const Pedido &pedido, QObject *pai, std::function<void(const Leitura &)> pronto)
        : QObject(pai), pedido_(pedido), pronto_(std::move(pronto))
    {
    }

    void iniciar(int limiteMs)
    {
        socket_ = new QSslSocket(this);
        connect(socket_, &QSslSocket::connected, this, [this] {
            etapa_ = Etapa::RespostaSsl;
            // The SSL request is 8 bytes, its own length followed by the request code. The server
            // answers with a single byte.
            socket_->write(inteiro(8) + inteiro(kPedidoSsl));
        });
        connect(socket_, &QSslSocket::readyRead, this, &Leitor::chegou);
        connect(socket_, &QSslSocket::encrypted, this, &Leitor::cifrado);
        // The chain is judged here, by its fingerprint or against the chosen authority; the handshake goes on
        // either way, so that what the server showed can be told to the user.
        connect(socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &erros) {
            leitura_.errosDaCadeia = erros;
            socket_->ignoreSslErrors();
        });
        connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            // The server closing after its answer to the start-up message is the expected end.
            if (etapa_ == Etapa::Feito)
                return;
            leitura_.erro = socket_->errorString();
            // A failure during the handshake means no usable answer. At the other steps, resposta
            // keeps what was already learned, such as SemTls after an "N".
            if (etapa_ == Etapa::Cifrando)
                leitura_.resposta = Resposta::SemResposta;
            terminar();
        });
        QTimer::singleShot(limiteMs, this, [this] {
            // When the time runs out after the TLS answer, resposta keeps Tls or SemTls, and only
            // esgotou shows that the login method never arrived.
            if (etapa_ == Etapa::Cifrando || etapa_ == Etapa::RespostaSsl || etapa_ == Etapa::Conectando)
                leitura_.resposta = Resposta::SemResposta;
            leitura_.esgotou = true;
            terminar();
        });
        socket_->connectToHost(pedido_.endereco, quint16(pedido_.porta));
    }

private:
    enum class Etapa { Conectando, RespostaSsl, Cifrando, Autenticacao, Feito };

    void chegou()
    {
        if (etapa_ == Etapa::RespostaSsl) {
            char sim = 0;
            // If the byte has not arrived yet, nothing changes and the next readyRead tries again.
            if (socket_->read(&sim, 1) != 1)
                return;
            if (sim == 'S') {
                etapa_ = Etapa::Cifrando;
                // With authorities given, the chain is checked against only those and against the
                // typed name. With none given, VerifyNone lets the handshake read the chain
                // unchecked, leaving the judgment to the caller.
                QSslConfiguration configuracao = socket_->sslConfiguration();
                if (!pedido_.autoridades.isEmpty())
                    configuracao.setCaCertificates(pedido_.autoridades);
                socket_->setSslConfiguration(configuracao);
                socket_->setPeerVerifyName(pedido_.nome);
                socket_->setPeerVerifyMode(pedido_.autoridades.isEmpty() ? QSslSocket::VerifyNone : QSslSocket::VerifyPeer);
                socket_->startClientEncryption();
                return;
            }
            if (sim == 'N') {
                leitura_.resposta = Resposta::SemTls;
                // Plain text goes on to the start-up message only with a user and perguntarSemTls
                // set. Otherwise the reading ends with SemTls.
                if (!pedido_.usuario.isEmpty() && pedido_.perguntarSemTls) {
                    perguntar();
                    return;
                }
            } else {
                // Any byte other than "S" or "N" leaves resposta as SemResposta and records this
                // error.
                leitura_.erro = QStringLiteral("resposta inesperada ao pedido de TLS");
            }
            terminar();
            return;
        }
        if (etapa_ != Etapa::Autenticacao)
            return;
        // Bytes accumulate because the reply may arrive in pieces. A message is a type byte, a
        // four-byte length, then its body.
        recebido_ += socket_->readAll();
        if (recebido_.size() < 5)
            return;
        const char tipo = recebido_.at(0);
        // An "R" reply waits for 9 bytes, with its code at offset 5. Any other type is decided on
        // its first byte alone, and "E" means the server refused.
        if (tipo == 'R' && recebido_.size() >= 9) {
            leitura_.autenticacao = doCodigo(qFromBigEndian<quint32>(recebido_.constData() + 5));
            terminar();
        } else if (tipo != 'R') {
            leitura_.autenticacao = tipo == 'E' ? Autenticacao::Recusada : Autenticacao::Outra;
            terminar();
        }
    }

    void cifrado()
    {
        leitura_.resposta = Resposta::Tls;
        leitura_.cadeia = socket_->peerCertificateChain();
        // When the chain comes back empty but there is a peer certificate, that certificate alone
        // becomes the chain.
        if (leitura_.cadeia.isEmpty() && !socket_->peerCertificate().isNull())
            leitura_.cadeia = {socket_->peerCertificate()};
        // podeContinuar sees the chain and errosDaCadeia before anything naming the user is sent.
        // Without it, or when it answers false, the reading ends after the handshake.
        if (!pedido_.usuario.isEmpty() && pedido_.podeContinuar && pedido_.podeContinuar(leitura_)) {
            perguntar();
            return;
        }
        terminar();
    }

    void perguntar()
    {
        etapa_ = Etapa::Autenticacao;
        socket_->write(mensagemDeInicio(pedido_.usuario, pedido_.banco));
    }

    void terminar()
    {
        // The guard means that a timeout, a socket error and a reply together still report only
        // once. deleteLater lets the socket signals already under way finish first.
        if (etapa_ == Etapa::Feito)
            return;
        etapa_ = Etapa::Feito;
        socket_->abort();
        deleteLater();
        pronto_(leitura_);
    }

    Pedido pedido_;
    std::function<void(const Leitura &)> pronto_;
    QSslSocket *socket_ = nullptr;
    Etapa etapa_ = Etapa::Conectando;
    Leitura leitura_;
    QByteArray recebido_;
};

} // namespace

// A limit of 0 or less becomes 1 ms. Because the Leitor is a child of contexto, destroying
// contexto also destroys the Leitor and its timer, so pronto is never called after that.
void ler(const Pedido &pedido, int limiteMs, QObject *contexto, std::function<void(const Leitura &)> pronto)
{
    (new Leitor(pedido, contexto, std::move(pronto)))->iniciar(qMax(1, limiteMs));
}

Leitura lerAgora(const Pedido &pedido, int limiteMs)
{
    Leitura leitura;
    bool pronta = false;
    QEventLoop espera;
    ler(pedido, limiteMs, &espera, [&](const Leitura &l) {
        leitura = l;
        pronta = true;
        espera.quit();
    });
    // A quit that happens before exec would not stop the loop, so the loop is skipped when the
    // callback already ran inside ler.
    if (!pronta)
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    return leitura;
}

QString impressao(const QSslCertificate &certificado)
{
    // For example, a digest starting with the bytes 0xab 0x01 gives "AB01..." and then
    // "AB:01:...".
    const QByteArray hex = certificado.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pares;
    for (int i = 0; i + 1 < hex.size(); i += 2)
        pares << QString::fromLatin1(hex.mid(i, 2));
    return pares.join(QLatin1Char(':'));
}

namespace {

// Issued by itself. OpenSSL's own test also wants the right to sign certificates in the key's usage, which a
// server's self-made certificate may leave out; libpq takes such a certificate as its root all the same.
bool assinadoPorSiMesmo(const QSslCertificate &c)
{
    if (c.isSelfSigned())
        return true;
    // This compares subject and issuer field by field, and requires the same attribute list in the
    // same order. A certificate with no subject attributes does not count as self-issued.
    const QList<QByteArray> atributos = c.subjectInfoAttributes();
    if (atributos.isEmpty() || atributos != c.issuerInfoAttributes())
        return false;
    for (const QByteArray &a : atributos) {
        if (c.subjectInfo(a) != c.issuerInfo(a))
            return false;
    }
    return true;
}

} // namespace

QList<QSslCertificate> ancora(const QList<QSslCertificate> &cadeia)
{
    // A self-issued first certificate is its own root. Otherwise, a chain of two or more that ends
    // in a self-issued certificate is returned whole, and anything else gives an empty list.
    if (cadeia.isEmpty())
        return {};
    if (assinadoPorSiMesmo(cadeia.first()))
        return {cadeia.first()};
    if (cadeia.size() > 1 && assinadoPorSiMesmo(cadeia.last()))
        return cadeia;
    return {};
}

} // namespace ServidorTls

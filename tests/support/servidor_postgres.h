#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// A real PostgreSQL server on 127.0.0.1 for the shared archive's tests, run by scripts/pg-teste.sh: the one
// scripts/test.sh started (its folder in TARVELA_TESTE_PG), or one of a test's own, which the test may stop
// and start again. Everything a test creates on it is dropped when this object goes.
namespace Testes {

class ServidorPostgres
{
public:
    ServidorPostgres() = default;
    ~ServidorPostgres();
    ServidorPostgres(const ServidorPostgres &) = delete;
    ServidorPostgres &operator=(const ServidorPostgres &) = delete;

    // The server of scripts/test.sh; false, with a reason for the user, when there is none.
    bool usarOCompartilhado(QString *motivo);
    // A server of this test's own, started now (a few seconds); with `tls` false it has ssl = off.
    bool iniciarProprio(QString *motivo, bool tls = true);
    // Only for a server of the test's own: from now on it shows this certificate (PEM files), without a restart.
    bool usarCertificado(const QString &certificado, const QString &chave);
    // Only for a server of the test's own: stops it (clients are disconnected) and starts it again, same port.
    bool parar();
    bool voltar();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int porta() const { return porta_; }
    QString superusuario() const { return usuario_; }
    QString senhaDoSuperusuario() const { return senha_; }
    // The PEM of the certificate it shows (self-signed, made when it started); empty when TLS is off.
    QByteArray certificado() const;

    // A new empty UTF8 database (or with `opcoes` added to CREATE DATABASE), owned by `dono` when given.
    QString criarBanco(const QString &dono = QString(), const QString &opcoes = QString());
    // A new role that may log in, with that password (and that name when given).
    QString criarUsuario(const QString &senha, const QString &nome = QString());
    // The server's own log, to see what reached it.
    QString registroDoServidor() const;
    // SQL as the superuser, in `banco`.
    bool executar(const QString &sql, const QString &banco, QString *erro = nullptr);
    // The first column of the first row (invalid when the query failed or gave no row).
    QVariant valor(const QString &sql, const QString &banco);
    // Every row, columns joined with "|".
    QStringList linhas(const QString &sql, const QString &banco);

private:
    bool lerEndereco(const QString &pasta, QString *motivo);
    // Closes and forgets every connection this server handed out.
    void fecharConexoes();
    QString conexao(const QString &banco);
    bool script(const QString &acao, QString *saida = nullptr, const QStringList &mais = {});

    QString pasta_;
    bool proprio_ = false;
    int porta_ = 0;
    QString usuario_;
    QString senha_;
    QStringList bancos_;
    QStringList usuarios_;
    QHash<QString, QString> conexoes_;
};

// Whether the tests run under scripts/test.sh, where a missing server is a failure, not a reason to skip.
bool postgresObrigatorio();

} // namespace Testes

// In a test function (usually initTestCase): the server of scripts/test.sh, or skip with the reason
// (fail under scripts/test.sh).
#define TESTES_USAR_POSTGRES(servidor)                                                                                 \
    do {                                                                                                              \
        QString motivo_;                                                                                              \
        if (!(servidor).usarOCompartilhado(&motivo_)) {                                                               \
            if (Testes::postgresObrigatorio())                                                                        \
                QFAIL(qPrintable(motivo_));                                                                           \
            QSKIP(qPrintable(motivo_));                                                                               \
        }                                                                                                             \
    } while (false)

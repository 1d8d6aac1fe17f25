#pragma once

#include "compartilhado/arquivo_compartilhado.h"
#include "compartilhado/servidor_arquivo.h"
#include "cofre_de_teste.h"
#include "servidor_postgres.h"

#include <QProcessEnvironment>
#include <QUuid>

// A shared archive for a test: a fresh database on a real test server, owned by a fresh user (as the user
// guide tells a shop to set it up), and this process's program turned on to use it.
namespace Testes {

struct ArquivoDeTeste {
    ArquivoConfiguracao::Configuracao config;
    QString senha;
};

inline ArquivoDeTeste novoArquivo(ServidorPostgres &servidor, const QString &balcao = QString())
{
    ArquivoDeTeste a;
    a.senha = QStringLiteral("senha-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    a.config.ligado = true;
    a.config.servidor = servidor.host();
    a.config.porta = servidor.porta();
    a.config.usuario = servidor.criarUsuario(a.senha);
    a.config.banco = servidor.criarBanco(a.config.usuario);
    a.config.balcao = balcao;
    // Its certificate accepted, as at the first connection after "Testar a conexão"; a server without TLS is
    // allowed only as the user would allow it.
    a.config.certificado = servidor.certificado();
    a.config.semCriptografia = a.config.certificado.isEmpty();
    return a;
}

// Names answered without the network's name server: an address as itself, "localhost" as 127.0.0.1, nothing else.
inline QList<QHostAddress> soNomesLocais(const QString &nome)
{
    QHostAddress literal;
    if (literal.setAddress(nome))
        return {literal};
    if (nome == QLatin1String("localhost"))
        return {QHostAddress(QHostAddress::LocalHost)};
    return {};
}

// Stores the settings in this process's local file, the password in `cofre`, starts the archive as the program
// does at start-up and connects. False when the connection failed.
inline bool ligarNesteProcesso(const ArquivoDeTeste &a, CofreDeTeste &cofre)
{
    ArquivoConfiguracao::salvarConfiguracao(a.config);
    cofre.colocar(QLatin1String(ArquivoConfiguracao::kNomeDaSenha), a.senha);
    ArquivoCompartilhado::iniciar();
    return ArquivoCompartilhado::conectar();
}

// The environment that tells a second counter of a test (OutroBalcao) where the archive is.
inline QProcessEnvironment ambienteDoOutroBalcao(const ArquivoDeTeste &a, const QString &balcao)
{
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("TARVELA_TESTE_ARQUIVO"),
               QStringList{a.config.servidor, QString::number(a.config.porta), a.config.banco, a.config.usuario, balcao}
                   .join(QLatin1Char(';')));
    amb.insert(QStringLiteral("TARVELA_TESTE_ARQUIVO_SENHA"), a.senha);
    amb.insert(QStringLiteral("TARVELA_TESTE_ARQUIVO_CERTIFICADO"), QString::fromLatin1(a.config.certificado.toBase64()));
    return amb;
}

// In the second counter: the settings the test handed over, from the environment above.
inline ArquivoDeTeste arquivoDoAmbiente()
{
    const QStringList partes = qEnvironmentVariable("TARVELA_TESTE_ARQUIVO").split(QLatin1Char(';'));
    ArquivoDeTeste a;
    if (partes.size() < 5)
        return a;
    a.config.ligado = true;
    a.config.servidor = partes.at(0);
    a.config.porta = partes.at(1).toInt();
    a.config.banco = partes.at(2);
    a.config.usuario = partes.at(3);
    a.config.balcao = partes.at(4);
    a.senha = qEnvironmentVariable("TARVELA_TESTE_ARQUIVO_SENHA");
    a.config.certificado = QByteArray::fromBase64(qgetenv("TARVELA_TESTE_ARQUIVO_CERTIFICADO"));
    a.config.semCriptografia = a.config.certificado.isEmpty();
    return a;
}

} // namespace Testes

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkAccessManager;

namespace ConsultaCredito {

// Who the host program is; handed to the library once at start-up.
struct Programa {
    QString nome = QStringLiteral("Lumarca");
    QString ondeConfigurar = QStringLiteral("Configurações → Consulta de crédito");
    QString deQuem = QStringLiteral("da imobiliária");
};

// The bureau operator settings (one per installation).
struct Config {
    QString operador;
    QString produtoPf;
    QString produtoPj;
    QString ambiente = QStringLiteral("producao");
};

// One consultation as kept in the local history.
struct Consulta {
    qint64 id = 0;
    QString nome;
    QString fonte = QStringLiteral("spc");
    QString documento;
    QString tipo;
    QString produto;
    QString ambiente;
    QString protocolo;
    bool restricao = false;
    QString autorizacaoData;
    QString autorizacaoForma;
    QString usuario;
    QString consultadoEm;
};

// One section of a bureau answer.
struct Quadro {
    QString titulo;
    qint32 quantidade = 0;
    double valor = 0.0;
    bool restritivo = false;
    QStringList linhas;
};

// A bureau answer as the library understood it.
struct Resultado {
    bool ok = false;
    QString mensagem;
    bool restricao = false;
    QString protocolo;
    QDateTime data;
    QString nome;
    QString documento;
    QString situacao;
    QStringList basesInoperantes;
    QList<Quadro> quadros;
};

// A bureau product the operator may use.
struct Produto {
    QString codigo;
    QString nome;
};

void configurar(const Programa &programa);
const Programa &programa();

QString nomeDoAmbiente(const QString &ambiente);
QString documentoFormatado(const QString &documento);
const QList<QPair<QString, QString>> &formasDeAutorizacao();
QString nomeDaForma(const QString &forma);

// Interprets what the bureau sent back; pure.
Resultado interpretar(int status, const QByteArray &bytes);

// The HTML report of one consultation; pure.
QString html(const Resultado &resultado, const Consulta &consulta, const QString &nome);

using RetornoConsulta = std::function<void(const Resultado &resultado, const QByteArray &resposta)>;
using RetornoProdutos = std::function<void(const QList<Produto> &produtos, const QString &erro)>;

// Both wipe and empty `senha` before they return; the callback runs once, from the event loop.
void consultar(QNetworkAccessManager *rede, const Config &config, const QString &tipo,
               const QString &documento, QByteArray &senha, RetornoConsulta retorno);
void listarProdutos(QNetworkAccessManager *rede, const Config &config, QByteArray &senha,
                    RetornoProdutos retorno);

} // namespace ConsultaCredito

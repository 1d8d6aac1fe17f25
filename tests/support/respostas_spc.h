#pragma once

#include "bureau_falso.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// Answers shaped like the ones the bureau sends, for the fake bureau.
namespace Testes::RespostasSpc {

// Milliseconds since 1970-01-01 UTC (negative before 1970), as the bureau writes dates.
qint64 epochMs(int ano, int mes, int dia, int hora = 12, int minuto = 0);

// Documents used by the fixtures (valid check digits).
inline constexpr char cpfSemRestricao[] = "52998224725";
inline constexpr char cpfComRestricoes[] = "11144477735";
inline constexpr char cnpjEmpresa[] = "11222333000181";
// An alphanumeric CNPJ (12.ABC.345/01DE-35).
inline constexpr char cnpjAlfanumerico[] = "12ABC34501DE35";

// The result objects themselves (what sits under "resultado").
QJsonObject resultadoPessoaSemRestricao(const QString &cpf = QString::fromLatin1(cpfSemRestricao));
QJsonObject resultadoPessoaComRestricoes(const QString &cpf = QString::fromLatin1(cpfComRestricoes));
QJsonObject resultadoEmpresa(const QString &cnpj = QString::fromLatin1(cnpjEmpresa));
// A company founded in 2026, under an alphanumeric CNPJ.
QJsonObject resultadoEmpresaNova(const QString &cnpj = QString::fromLatin1(cnpjAlfanumerico));
QJsonObject resultadoDeEmpresa(const QString &cnpj, const QString &razaoSocial, const QString &nomeComercial,
                               qint64 fundacaoMs, qint64 numeroProtocolo, int digitoProtocolo);

// {"result":{"return_object":{"resultado": <resultado>}}}, compact.
QByteArray embrulhado(const QJsonObject &resultado);
QByteArray pessoaSemRestricao();
QByteArray pessoaComRestricoes();
QByteArray empresa();
QByteArray empresaNova();

// {"result":{"error":true,"message": <mensagem>}}; the bureau sends it with status 200 or 500.
QByteArray erro(const QString &mensagem);
// The authentication layer's plain-text refusal (status 401).
QByteArray recusaAutenticacao(const QByteArray &codigoETexto = "CS_AUT001.E1.2 - Senha invalida");
// An HTML error page from the web server in front of the bureau.
QByteArray paginaHtml(int status);

// One product element with ns2: prefix and the extra children the bureau sends; a false
// `comCodigo`/`comNome` leaves that child out.
QByteArray produto(const QString &codigo, const QString &nome, bool comCodigo = true, bool comNome = true);
// SOAP answer holding the given product elements, in order.
QByteArray listaProdutosXml(const QList<QByteArray> &produtos);
QByteArray listaProdutos(const QList<QPair<QString, QString>> &codigoENome);
// The operator's usual products.
QByteArray listaProdutosPadrao();
// SOAP 1.1 fault with the bureau's text.
QByteArray faltaSoap(const QString &texto);

// Handler for a demo or a test: answers the credit query by the document in the body
// (cpfComRestricoes → restrictions, any other CPF → clean; type "J" with a numeric CNPJ → the
// company, with an alphanumeric one → the new company, with anything else → 400 "CNPJ invalido";
// a body that is not a credit query → 400 JSON error) and the listing with listaProdutosPadrao().
RespostaFalsa respostaDeTreinamento(const PedidoRecebido &pedido);

} // namespace Testes::RespostasSpc

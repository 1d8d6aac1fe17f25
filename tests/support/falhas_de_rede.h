#pragma once

#include "servidor_falso.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// The network faults every client of a remote peer is tried against, arranged on a fake server.
namespace Testes {

// "recusada", "cortada no corpo", "nunca responde", "50 MB", "UTF-8 invalido", and a redirect to
// another origin with each 3xx status ("redirecionada 301" ... "redirecionada 308").
QStringList falhasDeRede();

// Arranges `servidor` to answer `caminho` with `falha` (in place of whatever it answered there),
// built from `boa` (the answer the client
// expects there): cut after half its body, its body with invalid UTF-8, its body behind a redirect
// to `outraOrigem` + `caminho`, and so on. Returns the origin the client must use: the server's own,
// or for "recusada" one on this machine where nothing listens.
QUrl prepararFalha(ServidorFalso &servidor, const QByteArray &caminho, const QString &falha,
                   const RespostaFalsa &boa, const QUrl &outraOrigem);

// The redirect status of a "redirecionada NNN" fault; 0 for the others.
int statusDaRedirecao(const QString &falha);

} // namespace Testes

#pragma once

#include "versao_tipos.h"

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

// The update library's decisions, as plain functions: what counts as a version, which documents
// are believed, and every text the user reads.
namespace BrivelVersao::Regras {

// The leading dot-separated non-negative integers of `texto` ("0.1.10" → 0.1.10, "1.2-beta" → 1.2);
// null when it does not start with one.
QVersionNumber numeros(const QString &texto);

// Segment by segment, numerically; a missing trailing segment counts as smaller (1.2.0 > 1.2).
// False when either side has no numeric segment.
bool maisNova(const QString &publicada, const QString &atual);

// Whether a check may start now.
bool podeVerificar(bool temRede, bool emAndamento, const Programa &programa);

// What a version document announces to this program.
struct Anuncio {
    bool novo = false; // a newer version for this program and system
    QString versao;    // as received
    QString notas;     // empty when missing
};

// Reads the document's body: a JSON object for exactly this program and "windows", with a version
// newer than the running one. Anything else announces nothing.
Anuncio lerDocumento(const QByteArray &corpo, const Programa &programa);

// Path of the version document on the download site.
QString caminhoDocumento(const QString &programa);

// The button and its question.
QString textoBotao(const QString &versao);
QString dicaBotao(const QString &versaoAtual, const QString &notas);
QString textoPergunta(const Programa &programa, const QString &versaoNova);
QString textoInformativo(const QString &nome, const QString &notas);
// The button's style sheet for a colour name ("#rrggbb").
QString estiloBotao(const QString &cor);

// The two warning boxes of the updater's start.
QString mensagemSemAtualizador(const QString &pastaPrograma, const QString &hostSite, const QString &programa);
QString mensagemNaoAbriu(const QString &nome, const QString &caminhoAtualizador);

} // namespace BrivelVersao::Regras

#pragma once

#include "spc_configuracao.h"
#include "spc_consulta.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace ConsultaCreditoTelas {

// The party to consult.
struct Alvo {
    QString nome;
    QString documento;
    QString tipo;
};

// Stores a finished consultation with its raw answer; returns the new id, 0 when nothing was stored.
using Gravar = std::function<qint64(const ConsultaCredito::Consulta &consulta, const QByteArray &resposta,
                                    QString *erro)>;

// The modal consultation dialog; returns the stored id, or 0 when closed without a stored consultation.
qint64 consultar(QWidget *pai, const ConsultaCredito::Config &config, const Alvo &alvo,
                 const ConsultaCredito::Consulta &modelo, Gravar gravar);

// The modal result window of a stored consultation, with "Salvar PDF...".
void mostrarResultado(QWidget *pai, const ConsultaCredito::Consulta &consulta, const QByteArray &resposta,
                      const QString &nome);

// Name proposed for the PDF of a consultation saved on `dia`, without the characters that file names refuse.
QString nomeDoPdf(const QString &nome, const QDate &dia);

// The file a PDF is written to: the chosen name, with ".pdf" added when it does not end so
// (the desktop opens files by their extension).
QString caminhoDoPdf(const QString &escolhido);

// Prints the report onto an A4 PDF at `caminho`; false when the file could not be written completely.
bool escreverPdf(const QString &caminho, const QString &html);

} // namespace ConsultaCreditoTelas

/*
 * Holds the settings screen's helpers for the saved theme and the rich-text "Dados" block. Both
 * read stored or given values and build text, with no widgets involved.
 */
#include "configuracoes_regras.h"

#include "cfg_app.h"
#include "gui_tema.h"

#include <QDir>

namespace ConfiguracoesRegras {

QString temaSalvo()
{
    const QString tema = CfgApp::tema();
    // An empty stored value means no theme was ever saved, so the theme catalogue's default is
    // used.
    return tema.isEmpty() ? Tema::temaPadrao() : tema;
}

QString textoDados(const QString &caminhoDb, const QString &pastaDeBackups)
{
    // Paths are converted to native separators before HTML escaping, so a path containing "<" or
    // "&" shows literally inside the bold tags.
    return QStringLiteral("O histórico das consultas fica em <b>%1</b>, só neste computador (não vai ao servidor da "
                          "Brivel).<br>O backup automático (um por dia do mês, feito ao fechar o programa) fica em "
                          "<b>%2</b>.")
        .arg(QDir::toNativeSeparators(caminhoDb).toHtmlEscaped(),
             QDir::toNativeSeparators(pastaDeBackups).toHtmlEscaped());
}

} // namespace ConfiguracoesRegras

/*
 * Supplies two pieces of the settings screen's data block: the theme key to preselect, and the
 * rich-text paragraph that says where the consult history and the daily backups are stored.
 */
#include "configuracoes/configuracoes_regras.h"

#include "base/cfg_app.h"
#include "tela/gui_tema.h"

#include <QDir>

namespace ConfiguracoesRegras {

QString temaSalvo()
{
    const QString tema = CfgApp::tema();
    // An empty stored key means no theme was ever saved, so the catalogue's default key is
    // returned and the theme combo still finds a match.
    return tema.isEmpty() ? Tema::temaPadrao() : tema;
}

QString textoDados(const QString &caminhoDb, const QString &pastaDeBackups, const QString &servidor)
{
    // Both paths are shown in the platform's separator style and HTML-escaped because they go
    // inside rich text with bold tags. An empty `servidor` selects the local-only wording;
    // otherwise the escaped server text fills %3.
    const QString db = QDir::toNativeSeparators(caminhoDb).toHtmlEscaped();
    const QString backups = QDir::toNativeSeparators(pastaDeBackups).toHtmlEscaped();
    if (servidor.isEmpty())
        return QStringLiteral("O histórico das consultas fica em <b>%1</b>, só neste computador (não vai ao servidor "
                              "da Brivel).<br>O backup automático (um por dia do mês, feito ao fechar o programa) fica "
                              "em <b>%2</b>.")
            .arg(db, backups);
    return QStringLiteral("O histórico das consultas fica em <b>%1</b> e no arquivo compartilhado da loja, no servidor "
                          "<b>%3</b> (não vai ao servidor da Brivel).<br>O backup automático deste computador (um por "
                          "dia do mês, feito ao fechar o programa) fica em <b>%2</b>; o do servidor é feito na loja.")
        .arg(db, backups, servidor.toHtmlEscaped());
}

} // namespace ConfiguracoesRegras

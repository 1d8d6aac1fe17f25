#pragma once

#include <QString>

// The stored theme as the settings screen reads it, and the text of its data block.
namespace ConfiguracoesRegras {

// The stored theme key ("tema"); the catalogue's default when nothing is stored.
QString temaSalvo();

// The "Dados" block: where the history and the daily backups lie, paths shown natively and escaped.
// With a shared archive, `servidor` names its server ("host:porta/banco"), so the text does not claim
// the history stays on this computer alone.
QString textoDados(const QString &caminhoDb, const QString &pastaDeBackups, const QString &servidor = QString());

} // namespace ConfiguracoesRegras

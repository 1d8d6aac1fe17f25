#pragma once

#include <QString>

// The stored theme as the settings screen reads it, and the text of its data block.
namespace ConfiguracoesRegras {

// The stored theme key ("tema"); the catalogue's default when nothing is stored.
QString temaSalvo();

// The "Dados" block: where the history and the daily backups lie, paths shown natively and escaped.
QString textoDados(const QString &caminhoDb, const QString &pastaDeBackups);

} // namespace ConfiguracoesRegras

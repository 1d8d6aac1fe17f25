#pragma once

#include <QString>

class QTableView;

// Remembers a table's column widths in the per-user settings, keyed by its column titles.
namespace ColunasTabela {

QString chave(const QTableView *tabela);
void ajustar(QTableView *tabela);

} // namespace ColunasTabela

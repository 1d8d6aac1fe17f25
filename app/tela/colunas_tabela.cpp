/*
 * Restores and saves a table's column widths under a settings key derived from its column titles.
 * ajustar acts once per table, marked by a dynamic property. After restoring, it hooks the header
 * so every later resize writes all the widths back.
 */
#include "tela/colunas_tabela.h"

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QHeaderView>
#include <QSettings>
#include <QStringList>
#include <QTableView>
#include <QVariant>

namespace ColunasTabela {

namespace {
const char *const kPronta = "colunasProntas";
}

QString chave(const QTableView *tabela)
{
    QStringList titulos;
    const QAbstractItemModel *modelo = tabela ? tabela->model() : nullptr;
    if (modelo) {
        for (int c = 0; c < modelo->columnCount(); ++c)
            titulos << modelo->headerData(c, Qt::Horizontal).toString();
    }
    // Titles joined with | are hashed and 16 hex digits kept. Tables with identical titles
    // therefore share an entry, and a renamed or added column starts afresh.
    const QByteArray md5 = QCryptographicHash::hash(titulos.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Md5);
    return QStringLiteral("colunas/") + QString::fromLatin1(md5.toHex().left(16));
}

void ajustar(QTableView *tabela)
{
    if (!tabela || !tabela->model() || tabela->property(kPronta).toBool())
        return;
    const QString k = chave(tabela);
    const int colunas = tabela->model()->columnCount();
    QHeaderView *cabecalho = tabela->horizontalHeader();

    const QVariantList guardadas = QSettings().value(k).toList();
    // Saved widths are used only when their count matches. Columns not in Interactive mode, or
    // with a stored width of 0, keep their size.
    if (guardadas.size() == colunas) {
        for (int c = 0; c < colunas; ++c) {
            const int largura = guardadas.at(c).toInt();
            if (cabecalho->sectionResizeMode(c) == QHeaderView::Interactive && largura > 0)
                tabela->setColumnWidth(c, largura);
        }
    } else {
        tabela->resizeColumnsToContents();
        // Nothing to measure yet: try again at the next load.
        if (tabela->model()->rowCount() == 0)
            return;
    }
    tabela->setProperty(kPronta, true);
    // This is connected after the widths are applied, so restoring them is not saved back. The
    // table is the context object, so the connection ends with it.
    QObject::connect(cabecalho, &QHeaderView::sectionResized, tabela, [tabela, k]() {
        QVariantList larguras;
        const QHeaderView *h = tabela->horizontalHeader();
        for (int c = 0; c < h->count(); ++c)
            larguras << h->sectionSize(c);
        QSettings().setValue(k, larguras);
    });
}

} // namespace ColunasTabela

/*
 * Cells compare by a collator sort key built from the hidden key at the first comparison and kept
 * in m_chave; setData on the key role drops it, so the next comparison builds it again.
 */
#include "item_ordenavel.h"

#include <QCollator>
#include <QLocale>

namespace {

// The same collation QString::localeAwareCompare uses: the default locale's, default options.
const QCollator &colador()
{
    static const QCollator c{QLocale()};
    return c;
}

} // namespace

ItemOrdenavel::ItemOrdenavel(const QString &texto, const QString &chave)
    : QTableWidgetItem(texto, QTableWidgetItem::UserType + 1)
{
    QTableWidgetItem::setData(PapelChave, chave);
}

const QCollatorSortKey &ItemOrdenavel::chaveDoColador() const
{
    if (!m_chave)
        m_chave = colador().sortKey(data(PapelChave).toString());
    return *m_chave;
}

bool ItemOrdenavel::operator<(const QTableWidgetItem &outro) const
{
    if (outro.type() == type())
        return chaveDoColador().compare(static_cast<const ItemOrdenavel &>(outro).chaveDoColador()) < 0;
    // Against an item of another type, both hidden keys are compared with localeAwareCompare
    // instead.
    return data(PapelChave).toString().localeAwareCompare(outro.data(PapelChave).toString()) < 0;
}

void ItemOrdenavel::setData(int papel, const QVariant &valor)
{
    if (papel == PapelChave)
        m_chave.reset();
    QTableWidgetItem::setData(papel, valor);
}

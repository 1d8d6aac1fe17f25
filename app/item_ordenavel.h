#pragma once

#include <QCollatorSortKey>
#include <QTableWidgetItem>

#include <optional>

// A table cell that sorts by a hidden key (role Qt::UserRole + 1) the way QString::localeAwareCompare orders it.
// The collator's sort key is computed once, at the first comparison, so sorting a large table stays cheap.
class ItemOrdenavel : public QTableWidgetItem
{
public:
    static constexpr int PapelChave = Qt::UserRole + 1;

    ItemOrdenavel(const QString &texto, const QString &chave);

    bool operator<(const QTableWidgetItem &outro) const override;
    void setData(int papel, const QVariant &valor) override;

private:
    const QCollatorSortKey &chaveDoColador() const;

    mutable std::optional<QCollatorSortKey> m_chave;
};

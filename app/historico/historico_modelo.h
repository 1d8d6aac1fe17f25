#pragma once

#include "historico/busca_historico.h"
#include "historico/historico_linhas.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include <array>

// The history's table behind a QTableView: the rows of LinhasDoHistorico, searched and sorted in memory.
class HistoricoModelo : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The text a cell sorts by; the record's id is in the first column under Qt::UserRole.
    static constexpr int PapelChave = Qt::UserRole + 1;
    static constexpr int kColunas = 6;

    explicit HistoricoModelo(QObject *parent = nullptr);

    // Reads every consultation from the archive again, keeping the search and the sort.
    void recarregar();
    // Adds the consultations recorded since the last read, each where the sort puts it.
    void acrescentarNovas();
    // Keeps in view the rows that match the typed text.
    void filtrar(const QString &digitado);

    bool carregado() const { return m_carregado; }
    qint64 idDaLinha(int linha) const;

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

private:
    bool buscando() const { return !m_termo.nome.isEmpty(); }
    int naOrdem(int posicao) const { return m_ordem.isEmpty() ? posicao : m_ordem.at(posicao); }
    int linhaDe(int posicao) const { return buscando() ? m_visiveis.at(posicao) : naOrdem(posicao); }
    int linhasNaOrdem() const { return m_ordem.isEmpty() ? m_linhas.tamanho() : int(m_ordem.size()); }
    bool passa(int linha) const;
    QString chaveDeTexto(int linha, int coluna) const;
    // True when row a comes before row b in the sort column, ascending.
    bool antes(int a, int b) const;
    bool vemAntes(int a, int b) const;
    void prepararChaves();
    void ordenar();
    void refazerVisiveis();

    LinhasDoHistorico m_linhas;  // the archive's order, then the rows added later
    QList<int> m_ordem;          // every row in the sort order; empty while that is the archive's order
    QList<int> m_visiveis;       // while searching: the rows that match, in the sort order
    std::array<QList<QCollatorSortKey>, kColunas> m_chaves;  // made at the first sort by the column
    BuscaHistorico::Termo m_termo;
    int m_coluna = 0;
    Qt::SortOrder m_sentido = Qt::DescendingOrder;
    bool m_carregado = false;
    quint64 m_geracao = 0;  // Consultas::geracaoDaLista at the last full read
};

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

    bool carregado() const { return carregado_; }
    qint64 idDaLinha(int linha) const;

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

private:
    bool buscando() const { return !termo_.nome.isEmpty(); }
    int naOrdem(int posicao) const { return ordem_.isEmpty() ? posicao : ordem_.at(posicao); }
    int linhaDe(int posicao) const { return buscando() ? visiveis_.at(posicao) : naOrdem(posicao); }
    int linhasNaOrdem() const { return ordem_.isEmpty() ? linhas_.tamanho() : int(ordem_.size()); }
    bool passa(int linha) const;
    QString chaveDeTexto(int linha, int coluna) const;
    // True when row a comes before row b in the sort column, ascending.
    bool antes(int a, int b) const;
    bool vemAntes(int a, int b) const;
    void prepararChaves();
    void ordenar();
    void refazerVisiveis();

    LinhasDoHistorico linhas_;  // the archive's order, then the rows added later
    QList<int> ordem_;          // every row in the sort order; empty while that is the archive's order
    QList<int> visiveis_;       // while searching: the rows that match, in the sort order
    std::array<QList<QCollatorSortKey>, kColunas> chaves_;  // made at the first sort by the column
    BuscaHistorico::Termo termo_;
    int coluna_ = 0;
    Qt::SortOrder sentido_ = Qt::DescendingOrder;
    bool carregado_ = false;
    quint64 geracao_ = 0;  // Consultas::geracaoDaLista at the last full read
};

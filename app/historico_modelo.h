#pragma once

#include "busca_historico.h"
#include "consultas_lista.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include <array>
#include <vector>

// The history's rows behind a QTableView: one small record per consultation with its texts side by side
// in a single buffer; the search and the sort run in memory.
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
    enum Campo { Quando, Nome, Documento, Protocolo, NomeDobrado, kCampos };
    struct Linha {
        qint64 id = 0;
        quint32 inicio[kCampos + 1] = {};  // where each text starts in m_textos; the last one is the end
        bool restricao = false;
        bool producao = false;
    };

    QStringView campo(const Linha &linha, Campo qual) const;
    QString chaveDeTexto(const Linha &linha, int coluna) const;
    void guardar(const Consultas::Resumo &resumo);
    bool passa(int linha) const;
    // True when row a comes before row b in the sort column, ascending.
    bool antes(int a, int b) const;
    bool vemAntes(int a, int b) const;
    void prepararChaves();
    void ordenar();
    void refazerVisiveis();

    QString m_textos;
    QList<Linha> m_linhas;     // as read: the archive's order, then the rows added later
    QList<int> m_ordem;        // every row, in the sort order
    QList<int> m_visiveis;     // the rows in view, in the sort order
    std::vector<char> m_passa; // per row: matches the search
    std::array<QList<QCollatorSortKey>, kColunas> m_chaves;  // made at the first sort by the column
    BuscaHistorico::Termo m_termo;
    int m_coluna = 0;
    Qt::SortOrder m_sentido = Qt::DescendingOrder;
    qint64 m_maiorId = 0;
    bool m_carregado = false;
};

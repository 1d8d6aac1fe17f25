/*
 * Holds the consultation history as small records and serves them to a table view, sorted and
 * searched in memory. Each record's four texts, plus a folded copy of its name, sit back to back
 * in one shared string. Four parallel structures track the rows: m_linhas in read order, m_ordem
 * listing every record in the sort, m_passa flagging search matches, and m_visiveis, which is
 * m_ordem filtered by m_passa. recarregar rebuilds them all, acrescentarNovas inserts only records
 * newer than the largest id seen, filtrar recomputes the flags, and sort reorders m_ordem.
 * Collation keys are indexed by record and built lazily.
 */
#include "historico_modelo.h"

#include "spc_consulta.h"

#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>

namespace {

// Indexed by column number, the same numbering that chaveDeTexto, antes and data switch on.
const QString kTitulos[HistoricoModelo::kColunas] = {
    QStringLiteral("Consultado em"), QStringLiteral("Nome"),      QStringLiteral("CPF/CNPJ"),
    QStringLiteral("Resultado"),     QStringLiteral("Protocolo"), QStringLiteral("Ambiente")};

// The default locale's collation, as QString::localeAwareCompare orders.
const QCollator &colador()
{
    // Built once, on the first call, from whatever the default locale is at that moment.
    static const QCollator c{QLocale()};
    return c;
}

// Reads tamanho digits starting at inicio as a decimal number, or returns -1 at the first
// non-digit; "07" gives 0*10+0 = 0, then 0*10+7 = 7.
int numero(QStringView texto, int inicio, int tamanho)
{
    int n = 0;
    for (int i = inicio; i < inicio + tamanho; ++i) {
        const QChar ch = texto.at(i);
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        n = n * 10 + (ch.unicode() - '0');
    }
    return n;
}

// "yyyy-MM-dd HH:mm:ss" shown as "dd/MM/yyyy HH'h'mm", empty when it is not such a date and time.
// Read by hand: Qt's format parser and the time-zone look-up cost far more.
QString dataExibida(QStringView s)
{
    // The length and the separator positions are checked first, so numero never reads past the end
    // of the text.
    if (s.size() != 19 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || s.at(10) != QLatin1Char(' ')
        || s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':'))
        return QString();
    const int ano = numero(s, 0, 4), mes = numero(s, 5, 2), dia = numero(s, 8, 2);
    const int hora = numero(s, 11, 2), minuto = numero(s, 14, 2), segundo = numero(s, 17, 2);
    // A -1 from numero in the month, day or time fields makes these checks fail, as do
    // out-of-range values such as month 13.
    if (!QDate::isValid(ano, mes, dia) || !QTime::isValid(hora, minuto, segundo))
        return QString();
    QString saida;
    // Ten characters for the date, one space and five for the time; the seconds are dropped.
    saida.reserve(16);
    saida.append(s.mid(8, 2)).append(QLatin1Char('/')).append(s.mid(5, 2));
    saida.append(QLatin1Char('/')).append(s.left(4)).append(QLatin1Char(' '));
    saida.append(s.mid(11, 2)).append(QLatin1Char('h')).append(s.mid(14, 2));
    return saida;
}

QString textoResultado(bool restricao)
{
    return restricao ? QStringLiteral("Com restrições") : QStringLiteral("Sem restrições");
}

QString textoAmbiente(bool producao)
{
    return producao ? QStringLiteral("Produção") : QStringLiteral("Teste");
}

// The place of a two-valued cell in the collation of its two texts ("0"/"1", "Produção"/"Teste").
int lugar(int coluna, bool valor)
{
    // Both flags are computed once and reuse the collator, so the first answer stands for the rest
    // of the run.
    static const bool resultadoSobe = colador().compare(QStringLiteral("0"), QStringLiteral("1")) < 0;
    static const bool ambienteSobe = colador().compare(textoAmbiente(false), textoAmbiente(true)) < 0;
    // Gives 1 to the value whose sort text collates second; when "0" comes before "1", a row with
    // restrictions gets 1 and sorts after one without.
    return valor == (coluna == 3 ? resultadoSobe : ambienteSobe) ? 1 : 0;
}

} // namespace

HistoricoModelo::HistoricoModelo(QObject *parent) : QAbstractTableModel(parent) {}

QStringView HistoricoModelo::campo(const Linha &linha, Campo qual) const
{
    // Each text runs from its own start to the next field's start; this needs inicio to hold
    // kCampos + 1 ascending offsets.
    return QStringView(m_textos).mid(linha.inicio[qual], linha.inicio[qual + 1] - linha.inicio[qual]);
}

void HistoricoModelo::guardar(const Consultas::Resumo &r)
{
    Linha l;
    l.id = r.id;
    l.restricao = r.restricao;
    l.producao = r.producao;
    // Kept in Campo order, so the loop index c is also the field it fills.
    const QString *textos[] = {&r.consultadoEm, &r.nome, &r.documento, &r.protocolo};
    for (int c = 0; c < NomeDobrado; ++c) {
        l.inicio[c] = quint32(m_textos.size());
        m_textos.append(*textos[c]);
    }
    l.inicio[NomeDobrado] = quint32(m_textos.size());
    // The folded name goes after the four raw texts, and only passa reads it.
    BuscaHistorico::dobrarEm(r.nome, m_textos);
    l.inicio[kCampos] = quint32(m_textos.size());
    m_linhas.append(l);
    // acrescentarNovas later reads only past this id.
    m_maiorId = qMax(m_maiorId, r.id);
}

void HistoricoModelo::recarregar()
{
    beginResetModel();
    m_textos.clear();
    m_linhas.clear();
    // Keys are indexed by record position, which a fresh read renumbers, so the old keys cannot be
    // reused.
    for (QList<QCollatorSortKey> &chaves : m_chaves)
        chaves.clear();
    m_maiorId = 0;
    Consultas::lerResumos(0, [this](const Consultas::Resumo &r) { guardar(r); });
    // Appending one record at a time leaves spare capacity; squeeze releases it once the read is
    // over.
    m_textos.squeeze();
    m_linhas.squeeze();

    // Starts from the read order, which ordenar keeps as it is when the current sort already
    // holds.
    m_ordem.resize(m_linhas.size());
    for (int i = 0; i < m_ordem.size(); ++i)
        m_ordem[i] = i;
    ordenar();
    // With no search every row matches, so passa is skipped.
    m_passa.assign(m_linhas.size(), 1);
    if (!m_termo.nome.isEmpty()) {
        for (int i = 0; i < m_linhas.size(); ++i)
            m_passa[i] = passa(i);
    }
    refazerVisiveis();
    m_carregado = true;
    endResetModel();
}

void HistoricoModelo::acrescentarNovas()
{
    if (!m_carregado)
        return;
    const int primeira = m_linhas.size();
    Consultas::lerResumos(m_maiorId, [this](const Consultas::Resumo &r) { guardar(r); });
    // Extends the current column's keys to the new records before lower_bound compares them.
    prepararChaves();
    const auto ordem = [this](int a, int b) { return vemAntes(a, b); };
    for (int nova = primeira; nova < m_linhas.size(); ++nova) {
        // Pushed in record order, so m_passa stays indexed like m_linhas.
        m_passa.push_back(passa(nova));
        // Before the rows it ties with, as a fresh read of the archive would put the newest.
        m_ordem.insert(std::lower_bound(m_ordem.begin(), m_ordem.end(), nova, ordem) - m_ordem.begin(), nova);
        if (!m_passa.back())
            continue;
        const int linha = int(std::lower_bound(m_visiveis.begin(), m_visiveis.end(), nova, ordem) - m_visiveis.begin());
        // Each visible insertion is announced on its own, so the view keeps its selection and
        // scroll position.
        beginInsertRows(QModelIndex(), linha, linha);
        m_visiveis.insert(linha, nova);
        endInsertRows();
    }
}

void HistoricoModelo::filtrar(const QString &digitado)
{
    const BuscaHistorico::Termo novo = BuscaHistorico::termo(digitado);
    if (novo.nome == m_termo.nome)
        return;
    beginResetModel();
    // When estreita holds, only the rows now in view are tested again. The others keep their 0 in
    // m_passa, which stays right only if every row that failed the old term also fails the new
    // one.
    const bool soOsQueFicaram = BuscaHistorico::estreita(m_termo, novo);
    m_termo = novo;
    if (soOsQueFicaram) {
        QList<int> ficam;
        for (const int i : std::as_const(m_visiveis)) {
            m_passa[i] = passa(i);
            if (m_passa[i])
                ficam.append(i);
        }
        // Taken from m_visiveis in order, so the sort order carries over without sorting again.
        m_visiveis = ficam;
    } else {
        for (int i = 0; i < m_linhas.size(); ++i)
            m_passa[i] = passa(i);
        refazerVisiveis();
    }
    endResetModel();
}

bool HistoricoModelo::passa(int linha) const
{
    const Linha &l = m_linhas.at(linha);
    return BuscaHistorico::corresponde(m_termo, campo(l, NomeDobrado), campo(l, Documento));
}

void HistoricoModelo::refazerVisiveis()
{
    m_visiveis.clear();
    for (const int i : std::as_const(m_ordem)) {
        if (m_passa[i])
            m_visiveis.append(i);
    }
}

qint64 HistoricoModelo::idDaLinha(int linha) const
{
    // Gives 0 for a row outside the visible range, for instance an invalid index's -1.
    return linha >= 0 && linha < m_visiveis.size() ? m_linhas.at(m_visiveis.at(linha)).id : 0;
}

QString HistoricoModelo::chaveDeTexto(const Linha &l, int coluna) const
{
    switch (coluna) {
    case 0:
        // The id is padded so equal times still order by id as text; id 42 becomes "000000000042".
        return campo(l, Quando).toString() + QString::number(l.id).rightJustified(12, QLatin1Char('0'));
    case 1:
        return campo(l, Nome).toString().toLower();
    case 2:
        return campo(l, Documento).toString();
    case 3:
        return l.restricao ? QStringLiteral("1") : QStringLiteral("0");
    case 4:
        return campo(l, Protocolo).toString();
    default:
        return textoAmbiente(l.producao);
    }
}

void HistoricoModelo::prepararChaves()
{
    // The time column needs none (below); the two-valued columns compare by their place.
    if (m_coluna != 1 && m_coluna != 2 && m_coluna != 4)
        return;
    // Filling starts at chaves.size(), so only records added since the column's last sort get new
    // keys.
    QList<QCollatorSortKey> &chaves = m_chaves[m_coluna];
    chaves.reserve(m_linhas.size());
    for (int i = chaves.size(); i < m_linhas.size(); ++i)
        chaves.append(colador().sortKey(chaveDeTexto(m_linhas.at(i), m_coluna)));
}

bool HistoricoModelo::antes(int a, int b) const
{
    const Linha &la = m_linhas.at(a);
    const Linha &lb = m_linhas.at(b);
    switch (m_coluna) {
    case 0: {
        // Stored times are "yyyy-MM-dd HH:mm:ss": digits and fixed separators in fixed places, which the
        // collation orders as their code points do; so the text, then the id, as the archive orders them.
        const int c = campo(la, Quando).compare(campo(lb, Quando));
        // On equal times the smaller id comes first, the same order that the padded key in
        // chaveDeTexto gives.
        return c != 0 ? c < 0 : la.id < lb.id;
    }
    case 3:
        return lugar(3, la.restricao) < lugar(3, lb.restricao);
    case 5:
        return lugar(5, la.producao) < lugar(5, lb.producao);
    default:
        // Valid only after prepararChaves has covered both records for this column.
        return m_chaves[m_coluna].at(a).compare(m_chaves[m_coluna].at(b)) < 0;
    }
}

bool HistoricoModelo::vemAntes(int a, int b) const
{
    // Descending swaps the arguments instead of negating, so equal rows stay equal and the
    // ordering remains strict for std::stable_sort and std::lower_bound.
    return m_sentido == Qt::AscendingOrder ? antes(a, b) : antes(b, a);
}

void HistoricoModelo::ordenar()
{
    prepararChaves();
    const auto ordem = [this](int a, int b) { return vemAntes(a, b); };
    // The archive already hands the rows over newest first, the usual order.
    if (!std::is_sorted(m_ordem.begin(), m_ordem.end(), ordem))
        std::stable_sort(m_ordem.begin(), m_ordem.end(), ordem);
}

void HistoricoModelo::sort(int coluna, Qt::SortOrder sentido)
{
    if (coluna < 0 || coluna >= kColunas)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selected consultation stays selected wherever it goes.
    const QModelIndexList antigos = persistentIndexList();
    // Holds the record behind each persistent index, since its row number changes with the sort.
    QList<int> deQuem;
    for (const QModelIndex &i : antigos)
        deQuem.append(m_visiveis.at(i.row()));

    m_coluna = coluna;
    m_sentido = sentido;
    ordenar();
    refazerVisiveis();

    if (!antigos.isEmpty()) {
        // Maps each record to its new visible row. m_passa is unchanged here, so every record that
        // was in view is in view again and never looks up -1.
        std::vector<int> onde(m_linhas.size(), -1);
        for (int linha = 0; linha < m_visiveis.size(); ++linha)
            onde[m_visiveis.at(linha)] = linha;
        QModelIndexList novos;
        for (int k = 0; k < antigos.size(); ++k)
            novos.append(index(onde[deQuem.at(k)], antigos.at(k).column()));
        changePersistentIndexList(antigos, novos);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int HistoricoModelo::rowCount(const QModelIndex &pai) const
{
    // A flat table: no item has children.
    return pai.isValid() ? 0 : int(m_visiveis.size());
}

int HistoricoModelo::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : kColunas;
}

QVariant HistoricoModelo::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= m_visiveis.size())
        return QVariant();
    const Linha &l = m_linhas.at(m_visiveis.at(indice.row()));
    const int coluna = indice.column();
    switch (papel) {
    case Qt::DisplayRole:
        switch (coluna) {
        case 0:
            return dataExibida(campo(l, Quando));
        case 1:
            return campo(l, Nome).toString();
        case 2:
            return ConsultaCredito::documentoFormatado(campo(l, Documento).toString());
        case 3:
            return textoResultado(l.restricao);
        case 4:
            return campo(l, Protocolo).toString();
        default:
            return textoAmbiente(l.producao);
        }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
        if (coluna == 3) {
            QColor cor = l.restricao ? QColor(0xd6, 0x45, 0x45) : QColor(0x2f, 0x9e, 0x44);
            if (papel == Qt::BackgroundRole)
                cor.setAlpha(40);
            return QBrush(cor);
        }
        return QVariant();
    case Qt::UserRole:
        return coluna == 0 ? QVariant(l.id) : QVariant();
    case PapelChave:
        // For column 3 this is "0" or "1", not the displayed text, so it orders as the sort does.
        return chaveDeTexto(l, coluna);
    default:
        return QVariant();
    }
}

QVariant HistoricoModelo::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < kColunas)
        return kTitulos[secao];
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

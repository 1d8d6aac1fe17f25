#include "historico/historico_modelo.h"

#include "spc_consulta.h"

#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>

namespace {

const QString kTitulos[HistoricoModelo::kColunas] = {
    QStringLiteral("Consultado em"), QStringLiteral("Nome"),      QStringLiteral("CPF/CNPJ"),
    QStringLiteral("Resultado"),     QStringLiteral("Protocolo"), QStringLiteral("Ambiente")};

// The default locale's collation, as QString::localeAwareCompare orders.
const QCollator &colador()
{
    static const QCollator c{QLocale()};
    return c;
}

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
    if (s.size() != 19 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || s.at(10) != QLatin1Char(' ')
        || s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':'))
        return QString();
    const int ano = numero(s, 0, 4), mes = numero(s, 5, 2), dia = numero(s, 8, 2);
    const int hora = numero(s, 11, 2), minuto = numero(s, 14, 2), segundo = numero(s, 17, 2);
    if (!QDate::isValid(ano, mes, dia) || !QTime::isValid(hora, minuto, segundo))
        return QString();
    QString saida;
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
    static const bool resultadoSobe = colador().compare(QStringLiteral("0"), QStringLiteral("1")) < 0;
    static const bool ambienteSobe = colador().compare(textoAmbiente(false), textoAmbiente(true)) < 0;
    return valor == (coluna == 3 ? resultadoSobe : ambienteSobe) ? 1 : 0;
}

} // namespace

HistoricoModelo::HistoricoModelo(QObject *parent) : QAbstractTableModel(parent) {}

void HistoricoModelo::recarregar()
{
    beginResetModel();
    linhas_.limpar();
    for (QList<QCollatorSortKey> &chaves : chaves_)
        chaves.clear();
    ordem_.clear();
    visiveis_.clear();
    // The highest id bounds the number of rows and is found at once.
    linhas_.reservar(qBound(qint64(0), Consultas::maiorId(), qint64(50000000)));
    geracao_ = Consultas::geracaoDaLista();
    Consultas::lerResumos(0, [this](const Consultas::Resumo &r) { linhas_.guardar(r); });
    linhas_.encolher();
    ordenar();
    if (buscando())
        refazerVisiveis();
    carregado_ = true;
    endResetModel();
}

void HistoricoModelo::acrescentarNovas()
{
    if (!carregado_)
        return;
    // Nothing read yet (an empty archive, or a read that failed): every row is new, and a full read places them.
    // So also when rows read before may have changed (the shared archive came or went, waiting ones were sent).
    if (linhas_.tamanho() == 0 || geracao_ != Consultas::geracaoDaLista()) {
        recarregar();
        return;
    }
    // The rows in view are counted from ordem_ from here on, so new rows count only once placed.
    if (ordem_.isEmpty()) {
        ordem_.resize(linhas_.tamanho());
        for (int i = 0; i < ordem_.size(); ++i)
            ordem_[i] = i;
    }
    const int primeira = linhas_.tamanho();
    Consultas::lerResumos(linhas_.maiorId(), [this](const Consultas::Resumo &r) { linhas_.guardar(r); });
    prepararChaves();
    const auto ordem = [this](int a, int b) { return vemAntes(a, b); };
    for (int nova = primeira; nova < linhas_.tamanho(); ++nova) {
        // Before the rows it ties with, as a fresh read of the archive would put the newest.
        const auto posicao = std::lower_bound(ordem_.begin(), ordem_.end(), nova, ordem) - ordem_.begin();
        if (!buscando()) {
            beginInsertRows(QModelIndex(), int(posicao), int(posicao));
            ordem_.insert(posicao, nova);
            endInsertRows();
            continue;
        }
        ordem_.insert(posicao, nova);
        if (!passa(nova))
            continue;
        const int linha = int(std::lower_bound(visiveis_.begin(), visiveis_.end(), nova, ordem) - visiveis_.begin());
        beginInsertRows(QModelIndex(), linha, linha);
        visiveis_.insert(linha, nova);
        endInsertRows();
    }
}

void HistoricoModelo::filtrar(const QString &digitado)
{
    const BuscaHistorico::Termo novo = BuscaHistorico::termo(digitado);
    if (novo.nome == termo_.nome)
        return;
    beginResetModel();
    const bool soOsQueFicaram = buscando() && BuscaHistorico::estreita(termo_, novo);
    termo_ = novo;
    if (!buscando()) {
        visiveis_ = QList<int>();
    } else if (soOsQueFicaram) {
        visiveis_.removeIf([this](int i) { return !passa(i); });
    } else {
        refazerVisiveis();
    }
    endResetModel();
}

bool HistoricoModelo::passa(int linha) const
{
    return BuscaHistorico::corresponde(termo_, linhas_.nomeDobrado(linha), linhas_.documentoUtf8(linha));
}

void HistoricoModelo::refazerVisiveis()
{
    visiveis_.clear();
    for (int k = 0, n = linhasNaOrdem(); k < n; ++k) {
        const int i = naOrdem(k);
        if (passa(i))
            visiveis_.append(i);
    }
}

qint64 HistoricoModelo::idDaLinha(int linha) const
{
    return linha >= 0 && linha < rowCount() ? linhas_.id(linhaDe(linha)) : 0;
}

QString HistoricoModelo::chaveDeTexto(int i, int coluna) const
{
    switch (coluna) {
    case 0:
        return linhas_.consultadoEm(i) + QString::number(linhas_.id(i)).rightJustified(12, QLatin1Char('0'));
    case 1:
        return linhas_.nome(i).toLower();
    case 2:
        return linhas_.documento(i);
    case 3:
        return linhas_.restricao(i) ? QStringLiteral("1") : QStringLiteral("0");
    case 4:
        return linhas_.protocolo(i);
    default:
        return textoAmbiente(linhas_.producao(i));
    }
}

void HistoricoModelo::prepararChaves()
{
    // The time column needs none (below); the two-valued columns compare by their place.
    if (coluna_ != 1 && coluna_ != 2 && coluna_ != 4)
        return;
    QList<QCollatorSortKey> &chaves = chaves_[coluna_];
    chaves.reserve(linhas_.tamanho());
    for (int i = int(chaves.size()); i < linhas_.tamanho(); ++i)
        chaves.append(colador().sortKey(chaveDeTexto(i, coluna_)));
}

bool HistoricoModelo::antes(int a, int b) const
{
    switch (coluna_) {
    case 0:
        // Stored times are "yyyy-MM-dd HH:mm:ss": digits and fixed separators in fixed places, which the
        // collation orders as their code points do; so the time, then the id, as the archive orders them.
        return linhas_.compararQuando(a, b) < 0;
    case 3:
        return lugar(3, linhas_.restricao(a)) < lugar(3, linhas_.restricao(b));
    case 5:
        return lugar(5, linhas_.producao(a)) < lugar(5, linhas_.producao(b));
    default:
        return chaves_[coluna_].at(a).compare(chaves_[coluna_].at(b)) < 0;
    }
}

bool HistoricoModelo::vemAntes(int a, int b) const
{
    return sentido_ == Qt::AscendingOrder ? antes(a, b) : antes(b, a);
}

void HistoricoModelo::ordenar()
{
    prepararChaves();
    const auto ordem = [this](int a, int b) { return vemAntes(a, b); };
    const int n = linhas_.tamanho();
    if (ordem_.isEmpty()) {
        // The archive hands the rows over newest first, the usual order: then nothing moves.
        bool jaEmOrdem = true;
        for (int i = 1; i < n && jaEmOrdem; ++i)
            jaEmOrdem = !ordem(i, i - 1);
        if (jaEmOrdem)
            return;
        ordem_.resize(n);
        for (int i = 0; i < n; ++i)
            ordem_[i] = i;
    }
    std::stable_sort(ordem_.begin(), ordem_.end(), ordem);
    // Back in the archive's order, the list of positions is not needed.
    bool identidade = ordem_.size() == n;
    for (int i = 0; i < ordem_.size() && identidade; ++i)
        identidade = ordem_.at(i) == i;
    if (identidade)
        ordem_ = QList<int>();
}

void HistoricoModelo::sort(int coluna, Qt::SortOrder sentido)
{
    if (coluna < 0 || coluna >= kColunas)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selected consultation stays selected wherever it goes.
    const QModelIndexList antigos = persistentIndexList();
    QList<int> deQuem;
    for (const QModelIndex &i : antigos)
        deQuem.append(linhaDe(i.row()));

    coluna_ = coluna;
    sentido_ = sentido;
    ordenar();
    if (buscando())
        refazerVisiveis();

    if (!antigos.isEmpty()) {
        std::vector<int> onde(linhas_.tamanho(), -1);
        for (int linha = 0, n = rowCount(); linha < n; ++linha)
            onde[linhaDe(linha)] = linha;
        QModelIndexList novos;
        for (int k = 0; k < antigos.size(); ++k)
            novos.append(index(onde[deQuem.at(k)], antigos.at(k).column()));
        changePersistentIndexList(antigos, novos);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int HistoricoModelo::rowCount(const QModelIndex &pai) const
{
    if (pai.isValid())
        return 0;
    return buscando() ? int(visiveis_.size()) : linhasNaOrdem();
}

int HistoricoModelo::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : kColunas;
}

QVariant HistoricoModelo::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= rowCount())
        return QVariant();
    const int i = linhaDe(indice.row());
    const int coluna = indice.column();
    switch (papel) {
    case Qt::DisplayRole:
        switch (coluna) {
        case 0:
            return dataExibida(linhas_.consultadoEm(i));
        case 1:
            return linhas_.nome(i);
        case 2:
            return ConsultaCredito::documentoFormatado(linhas_.documento(i));
        case 3:
            return textoResultado(linhas_.restricao(i));
        case 4:
            return linhas_.protocolo(i);
        default:
            return textoAmbiente(linhas_.producao(i));
        }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
        if (coluna == 3) {
            QColor cor = linhas_.restricao(i) ? QColor(0xd6, 0x45, 0x45) : QColor(0x2f, 0x9e, 0x44);
            if (papel == Qt::BackgroundRole)
                cor.setAlpha(40);
            return QBrush(cor);
        }
        return QVariant();
    case Qt::UserRole:
        return coluna == 0 ? QVariant(linhas_.id(i)) : QVariant();
    case PapelChave:
        return chaveDeTexto(i, coluna);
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

/*
 * Lists the consultations already stored, filtered by the search text, in a six-column sortable
 * table, and reopens one from its stored answer without a new query. Each change of the search
 * text calls carregar, which fetches the matching records from Consultas::lista, builds each row
 * with celulas and sorts once by the header's current column and direction. Every cell carries a
 * hidden sort key, and the first cell also carries the consultation's id in Qt::UserRole, which
 * abrirSelecionada reads from the current row. The open button follows the current row.
 */
#include "historico_view.h"

#include "colunas_tabela.h"
#include "consultas.h"
#include "item_ordenavel.h"
#include "largura_botao.h"
#include "spc_telas.h"
#include "titulo_tela.h"

#include <QColor>
#include <QDate>
#include <QEvent>
#include <QTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Reads `tamanho` decimal digits from `inicio` as a number, or -1 as soon as one is not an ASCII
// digit, so "07" gives 7 and "7a" gives -1; the caller keeps the range inside the text.
int numero(const QString &texto, int inicio, int tamanho)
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
// Read by hand: Qt's format parser costs more than the rest of a row put together.
QString dataExibida(const QString &s)
{
    // Length and separators are checked first, so every numero call below stays inside the string
    // and reads only digit fields.
    if (s.size() != 19 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || s.at(10) != QLatin1Char(' ')
        || s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':'))
        return QString();
    const int ano = numero(s, 0, 4), mes = numero(s, 5, 2), dia = numero(s, 8, 2);
    const int hora = numero(s, 11, 2), minuto = numero(s, 14, 2), segundo = numero(s, 17, 2);
    // A -1 from numero fails these checks, so a non-digit anywhere rejects the text, as does an
    // impossible day, month, hour or second.
    if (!QDate::isValid(ano, mes, dia) || !QTime::isValid(hora, minuto, segundo))
        return QString();
    QString saida;
    // Exactly 16 characters, as 2+1+2+1+4+1+2+1+2 for day, month, year and time; the seconds are
    // checked but not shown.
    saida.reserve(16);
    saida.append(QStringView(s).mid(8, 2)).append(QLatin1Char('/')).append(QStringView(s).mid(5, 2));
    saida.append(QLatin1Char('/')).append(QStringView(s).left(4)).append(QLatin1Char(' '));
    saida.append(QStringView(s).mid(11, 2)).append(QLatin1Char('h')).append(QStringView(s).mid(14, 2));
    return saida;
}

// The table takes ownership of the new item once setItem places it.
QTableWidgetItem *item(const QString &texto, const QString &chave)
{
    return new ItemOrdenavel(texto, chave);
}

} // namespace

HistoricoView::HistoricoView(QWidget *parent)
    : QWidget(parent)
{
    auto *titulo = criarTituloDeTela(QStringLiteral("Histórico"), this);

    auto *introducao = new QLabel(QStringLiteral("As consultas já feitas neste computador. Abra uma para ver o "
                                                 "resultado de novo ou salvar o PDF (sem consultar outra vez, sem custo)."),
                                  this);
    introducao->setWordWrap(true);

    m_busca = new QLineEdit(this);
    m_busca->setObjectName(QStringLiteral("busca"));
    m_busca->setPlaceholderText(QStringLiteral("parte do nome ou do CPF/CNPJ"));
    m_busca->setClearButtonEnabled(true);
    m_busca->setMaximumWidth(360);
    m_contador = new QLabel(this);
    m_contador->setObjectName(QStringLiteral("contador"));
    auto *linhaBusca = new QHBoxLayout;
    linhaBusca->addWidget(new QLabel(QStringLiteral("Procurar:"), this));
    linhaBusca->addWidget(m_busca);
    linhaBusca->addWidget(m_contador);
    linhaBusca->addStretch();

    m_tabela = new QTableWidget(0, 6, this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    m_tabela->setHorizontalHeaderLabels({QStringLiteral("Consultado em"), QStringLiteral("Nome"),
                                         QStringLiteral("CPF/CNPJ"), QStringLiteral("Resultado"),
                                         QStringLiteral("Protocolo"), QStringLiteral("Ambiente")});
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    m_tabela->horizontalHeader()->setSortIndicatorShown(true);
    // Column 0 descending before the first load: carregar reads this back, and since the first
    // cell's key starts with the yyyy-MM-dd timestamp, the newest consultations come first.
    m_tabela->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    m_tabela->horizontalHeader()->setToolTip(
        QStringLiteral("Clique no título de uma coluna para ordenar por ela (clique de novo para inverter)"));

    m_abrir = new QPushButton(QStringLiteral("Ver o resultado..."), this);
    m_abrir->setObjectName(QStringLiteral("abrir"));
    m_abrir->setToolTip(QStringLiteral("Abre a consulta escolhida na lista (com Salvar PDF)"));
    LarguraBotao::aplicar(m_abrir);
    auto *linhaBotao = new QHBoxLayout;
    linhaBotao->addStretch();
    linhaBotao->addWidget(m_abrir);
    linhaBotao->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(introducao);
    layout->addLayout(linhaBusca);
    layout->addWidget(m_tabela, 1);
    layout->addLayout(linhaBotao);

    // Every edit of the search text reloads the whole table.
    connect(m_busca, &QLineEdit::textChanged, this, &HistoricoView::carregar);
    connect(m_abrir, &QPushButton::clicked, this, &HistoricoView::abrirSelecionada);
    // abrirSelecionada ignores the clicked cell's coordinates and uses the current row.
    connect(m_tabela, &QTableWidget::cellDoubleClicked, this, &HistoricoView::abrirSelecionada);
    connect(m_tabela, &QTableWidget::itemSelectionChanged, this, &HistoricoView::atualizarBotao);

    carregar();
}

QList<QTableWidgetItem *> HistoricoView::celulas(const ConsultaCredito::Consulta &c)
{
    // Padded to twelve digits after the timestamp, the id keeps rows with the same time apart and
    // in id order: ids 9 and 10 end in 000000000009 and 000000000010, which compare in that order,
    // while bare "9" would come after "10".
    const QString id = QString::number(c.id).rightJustified(12, QLatin1Char('0'));
    QTableWidgetItem *data = item(dataExibida(c.consultadoEm), c.consultadoEm + id);
    // The id sits in Qt::UserRole, apart from the sort key's role, and abrirSelecionada reads it
    // from column 0.
    data->setData(Qt::UserRole, c.id);

    // The result column sorts by "0" and "1", grouping rows without restrictions before those with
    // them in ascending order.
    QTableWidgetItem *resultado = item(c.restricao ? QStringLiteral("Com restrições") : QStringLiteral("Sem restrições"),
                                       c.restricao ? QStringLiteral("1") : QStringLiteral("0"));
    // Static, so the colours are built once and shared by every row; the fourth value of the
    // background colours is their alpha.
    static const QColor vermelho(0xd6, 0x45, 0x45), verde(0x2f, 0x9e, 0x44);
    static const QColor fundoVermelho(0xd6, 0x45, 0x45, 40), fundoVerde(0x2f, 0x9e, 0x44, 40);
    resultado->setForeground(c.restricao ? vermelho : verde);
    resultado->setBackground(c.restricao ? fundoVermelho : fundoVerde);

    const QString ambiente = c.ambiente == QLatin1String("producao") ? QStringLiteral("Produção") : QStringLiteral("Teste");
    // Same order as the header labels; the name sorts by its lower-case form and the document by
    // the stored value, not the formatted one.
    return {data,
            item(c.nome, c.nome.toLower()),
            item(ConsultaCredito::documentoFormatado(c.documento), c.documento),
            resultado,
            item(c.protocolo, c.protocolo),
            item(ambiente, ambiente)};
}

void HistoricoView::carregar()
{
    // Read before sorting is turned off and the rows are replaced, so the user's column and
    // direction survive each reload.
    QHeaderView *cabecalho = m_tabela->horizontalHeader();
    const int coluna = cabecalho->sortIndicatorSection();
    const Qt::SortOrder ordem = cabecalho->sortIndicatorOrder();

    // With sorting on, each setItem could move rows while they are being filled and break the row
    // indices used below.
    m_tabela->setSortingEnabled(false);
    // Going to zero rows drops every old item before the new list is read.
    m_tabela->setRowCount(0);
    const QList<ConsultaCredito::Consulta> lista = Consultas::lista(m_busca->text());
    m_tabela->setRowCount(lista.size());
    {
        // Each cell would announce itself to the view; the sort below redraws the whole table once.
        const QSignalBlocker quieto(m_tabela->model());
        for (int linha = 0; linha < lista.size(); ++linha) {
            const QList<QTableWidgetItem *> itens = celulas(lista.at(linha));
            for (int c = 0; c < itens.size(); ++c)
                m_tabela->setItem(linha, c, itens.at(c));
        }
    }
    // Turning sorting on sorts once, by the user's column and direction.
    cabecalho->setSortIndicator(coluna, ordem);
    m_tabela->setSortingEnabled(true);
    m_tabela->viewport()->update();

    ColunasTabela::ajustar(m_tabela);
    m_contador->setText(lista.isEmpty() ? QStringLiteral("nenhuma consulta")
                                        : QStringLiteral("%1 consulta(s)").arg(lista.size()));
    // The reload can leave no current row, so the button's state is taken again.
    atualizarBotao();
}

void HistoricoView::changeEvent(QEvent *evento)
{
    QWidget::changeEvent(evento);
    // Widths sized for the old letters would cut the titles; the user's own widths stay as they are.
    // Measured once the new letters have reached the header and the styles, from the event loop.
    if (evento->type() == QEvent::FontChange && !QSettings().contains(ColunasTabela::chave(m_tabela))) {
        // The table is the timer's context, so the call is dropped if the table is gone by then.
        QTimer::singleShot(0, m_tabela, [tabela = m_tabela]() { tabela->resizeColumnsToContents(); });
    }
}

void HistoricoView::atualizarBotao()
{
    m_abrir->setEnabled(m_tabela->currentRow() >= 0);
}

void HistoricoView::abrirSelecionada()
{
    const int linha = m_tabela->currentRow();
    if (linha < 0)
        return;
    const QTableWidgetItem *primeira = m_tabela->item(linha, 0);
    // A missing first cell gives id 0; a loaded consultation with id 0 is taken as not found.
    const qint64 id = primeira ? primeira->data(Qt::UserRole).toLongLong() : 0;
    QByteArray resposta;
    const ConsultaCredito::Consulta consulta = Consultas::carregar(id, &resposta);
    if (consulta.id == 0) {
        QMessageBox::warning(this, QStringLiteral("Histórico"), QStringLiteral("Esta consulta não foi encontrada."),
                             QMessageBox::Ok);
        return;
    }
    ConsultaCreditoTelas::mostrarResultado(this, consulta, resposta, consulta.nome);
}

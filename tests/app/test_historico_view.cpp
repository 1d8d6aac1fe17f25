/*
 * Tests for the history screen. They cover how one stored consultation becomes six table cells
 * with display texts and sort keys, and that the sortable item orders exactly like
 * QString::localeAwareCompare. They also check the table's initial order and how sorting and
 * searching interact, reopening a stored consultation by button or double-click (including one
 * deleted from the database), and column widths saved to and restored from settings under a key
 * derived from the header titles. Each slot starts with cleared data, a freshly initialised local
 * database and empty settings, under a fixed Brazilian Portuguese default locale. The helpers in
 * the anonymous namespace build and store Consulta values and read back a column's texts or the
 * row ids in display order.
 */
#include "colunas_tabela.h"
#include "consultas.h"
#include "db_local.h"
#include "dialogo_modal.h"
#include "historico_view.h"
#include "item_ordenavel.h"
#include "pasta_programa.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using ConsultaCredito::Consulta;

namespace {

// Builds an unsaved consultation with a fixed product. The type follows the document length: 14
// characters gives "J" and anything else gives "F". The protocol is "P-" plus the document's last
// four characters, so "12345678909" gives "P-8909".
Consulta consulta(const QString &nome, const QString &documento, const QString &quando, bool restricao = false,
                  const QString &ambiente = QStringLiteral("producao"))
{
    Consulta c;
    c.nome = nome;
    c.documento = documento;
    c.tipo = documento.size() == 14 ? QStringLiteral("J") : QStringLiteral("F");
    c.produto = QStringLiteral("643");
    c.ambiente = ambiente;
    c.protocolo = QStringLiteral("P-") + documento.right(4);
    c.restricao = restricao;
    c.consultadoEm = quando;
    return c;
}

// Stores through Consultas::gravar and returns its id. An id of 0 is the failure signal: its error
// text is logged as a warning and 0 is returned, so the test fails at its own comparison rather
// than here.
qint64 gravar(const Consulta &c, const QByteArray &resposta = QByteArray())
{
    QString erro;
    const qint64 id = Consultas::gravar(c, resposta, &erro);
    if (id == 0)
        qWarning("gravar: %s", qPrintable(erro));
    return id;
}

// Collects the text of column c in the table's current row order. Every row must have an item in
// that column, because a missing item would be dereferenced.
QStringList coluna(const QTableWidget *t, int c)
{
    QStringList textos;
    for (int r = 0; r < t->rowCount(); ++r)
        textos << t->item(r, c)->text();
    return textos;
}

// Reads the record id that the view keeps in Qt::UserRole of column 0, row by row. Tests compare
// this list with the ids gravar returned to check display order independently of names.
QList<qint64> ids(const QTableWidget *t)
{
    QList<qint64> lista;
    for (int r = 0; r < t->rowCount(); ++r)
        lista << t->item(r, 0)->data(Qt::UserRole).toLongLong();
    return lista;
}

} // namespace

// m_ajustes is a temporary folder that lives as long as the test object and holds the INI settings
// written by the views under test.
class TestHistoricoView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_ajustes;

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed default locale makes formatted dates and localeAwareCompare results the same on
        // every machine that runs these tests.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Organisation and application names choose the settings file that a plain QSettings()
        // opens; with setPath below, that file lands inside m_ajustes.
        QCoreApplication::setOrganizationName(QStringLiteral("Brivel"));
        QCoreApplication::setApplicationName(QStringLiteral("Tarvela"));
        // Column widths go to a per-user store: keep it inside the test's own folder.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_ajustes.path());
    }

    void init()
    {
        // Runs before every test slot. Data is wiped, the database is rebuilt and stored settings
        // are cleared, so widths saved by one slot cannot change the widths another slot sees.
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        QSettings().clear();
    }

    void cleanupTestCase() { Testes::limparDados(); }

    // The first half covers a restricted consultation in the training environment. The second
    // reuses the same record with restriction off, production environment and an unparsable time.
    void celulasDeUmaLinha()
    {
        Consulta c = consulta(QStringLiteral("Ângela Souza"), QStringLiteral("12345678909"),
                              QStringLiteral("2024-03-05 14:07:00"), true, QStringLiteral("treinamento"));
        c.id = 42;
        // celulas hands back newly created items that nobody else owns, which is why each block
        // ends with qDeleteAll.
        const QList<QTableWidgetItem *> itens = HistoricoView::celulas(c);
        QCOMPARE(itens.size(), 6);
        const QStringList textos{QStringLiteral("05/03/2024 14h07"), QStringLiteral("Ângela Souza"),
                                 QStringLiteral("123.456.789-09"), QStringLiteral("Com restrições"),
                                 QStringLiteral("P-8909"), QStringLiteral("Teste")};
        // Sort keys differ from display texts. The date key is the raw timestamp with the
        // zero-padded id appended, so rows from the same second order by id. The name key is
        // lower-cased, the document key keeps only digits, and the restriction key is "1" or "0".
        const QStringList chaves{QStringLiteral("2024-03-05 14:07:00000000000042"), QStringLiteral("ângela souza"),
                                 QStringLiteral("12345678909"), QStringLiteral("1"), QStringLiteral("P-8909"),
                                 QStringLiteral("Teste")};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(itens.at(i)->text(), textos.at(i));
            QCOMPARE(itens.at(i)->data(ItemOrdenavel::PapelChave).toString(), chaves.at(i));
        }
        QCOMPARE(itens.at(0)->data(Qt::UserRole).toLongLong(), qint64(42));
        // A restricted cell uses the colour for its text and the same colour at alpha 40 for its
        // background.
        QCOMPARE(itens.at(3)->foreground().color(), QColor(QStringLiteral("#d64545")));
        QColor fundo(QStringLiteral("#d64545"));
        fundo.setAlpha(40);
        QCOMPARE(itens.at(3)->background().color(), fundo);
        qDeleteAll(itens);

        c.restricao = false;
        c.ambiente = QStringLiteral("producao");
        // A day/month/year string is not the stored timestamp format, so the date cell stays empty
        // instead of echoing the raw value.
        c.consultadoEm = QStringLiteral("05/03/2024");
        const QList<QTableWidgetItem *> outra = HistoricoView::celulas(c);
        QCOMPARE(outra.at(0)->text(), QString()); // a time that does not parse shows nothing
        QCOMPARE(outra.at(3)->text(), QStringLiteral("Sem restrições"));
        QCOMPARE(outra.at(3)->data(ItemOrdenavel::PapelChave).toString(), QStringLiteral("0"));
        QCOMPARE(outra.at(3)->foreground().color(), QColor(QStringLiteral("#2f9e44")));
        // Environment "producao" is displayed as "Produção", while "treinamento" above was
        // displayed as "Teste".
        QCOMPARE(outra.at(5)->text(), QStringLiteral("Produção"));
        qDeleteAll(outra);
    }

    // Every ordered pair from this list must agree with localeAwareCompare. The list covers
    // accents, case, cedilla, digits ordered as text ("10" against "9"), a hyphen, a space and an
    // empty key. Display text is empty, so only the PapelChave key decides.
    void itemOrdenaComoLocaleAwareCompare()
    {
        const QStringList chaves{QStringLiteral("ana"),   QStringLiteral("Ana"),    QStringLiteral("ângela"),
                                 QStringLiteral("angela"), QStringLiteral("Álvaro"), QStringLiteral("alvaro"),
                                 QStringLiteral("zé"),     QStringLiteral("ze"),     QStringLiteral("Zeca"),
                                 QStringLiteral("éder"),   QStringLiteral("eder"),   QStringLiteral("10"),
                                 QStringLiteral("9"),      QStringLiteral("a-b"),    QStringLiteral("a b"),
                                 QStringLiteral("ab"),     QString(),                QStringLiteral("ção"),
                                 QStringLiteral("cao"),    QStringLiteral("Çedilha")};
        for (const QString &a : chaves) {
            for (const QString &b : chaves) {
                ItemOrdenavel ia(QString(), a);
                ItemOrdenavel ib(QString(), b);
                QVERIFY2((ia < ib) == (a.localeAwareCompare(b) < 0), qPrintable(a + QStringLiteral(" / ") + b));
            }
        }
        // A key changed after the first comparison is used from then on.
        ItemOrdenavel x(QString(), QStringLiteral("b"));
        ItemOrdenavel y(QString(), QStringLiteral("c"));
        QVERIFY(x < y);
        // x now holds "d", so the order must flip. An item that cached its first key would still
        // report x < y.
        x.setData(ItemOrdenavel::PapelChave, QStringLiteral("d"));
        QVERIFY(y < x);
    }

    void ordemInicialEOrdenacao()
    {
        // Four records: b and c share the same second, and c is stored after b, so c gets the
        // larger id and must appear above b.
        const qint64 a = gravar(consulta(QStringLiteral("maria Silva"), QStringLiteral("11144477735"),
                                         QStringLiteral("2024-01-10 09:00:00"), true));
        const qint64 b = gravar(consulta(QStringLiteral("Álvaro Lima"), QStringLiteral("52998224725"),
                                         QStringLiteral("2024-02-01 10:00:00")));
        const qint64 c = gravar(consulta(QStringLiteral("MARIA SOUZA"), QStringLiteral("11222333000181"),
                                         QStringLiteral("2024-02-01 10:00:00"), true));
        const qint64 d = gravar(consulta(QStringLiteral("bruno Costa"), QStringLiteral("39053344705"),
                                         QStringLiteral("2023-12-31 23:59:59")));

        HistoricoView tela;
        auto *tabela = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
        QVERIFY(tabela);
        // Newest first; the same second ordered by id, the later one on top.
        QCOMPARE(ids(tabela), (QList<qint64>{c, b, a, d}));
        // The counter reflects the number of rows shown.
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(), QStringLiteral("4 consulta(s)"));

        // Name keys are lower-cased, so the two "maria" rows order by their letters and not their
        // case, and "Álvaro" sorts before "bruno" under the Brazilian locale.
        tabela->sortItems(1, Qt::AscendingOrder);
        QCOMPARE(coluna(tabela, 1), (QStringList{QStringLiteral("Álvaro Lima"), QStringLiteral("bruno Costa"),
                                                 QStringLiteral("maria Silva"), QStringLiteral("MARIA SOUZA")}));

        // Descending on the restriction key puts the "1" rows first, so both restricted records
        // lead.
        tabela->sortItems(3, Qt::DescendingOrder);
        QCOMPARE(coluna(tabela, 3).mid(0, 2), QStringList(2, QStringLiteral("Com restrições")));
        QCOMPARE(coluna(tabela, 3).mid(2), QStringList(2, QStringLiteral("Sem restrições")));

        // The user's column and direction survive a search at every keystroke.
        tabela->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
        auto *busca = tela.findChild<QLineEdit *>(QStringLiteral("busca"));
        // keyClicks types one character at a time, so the list is reloaded after each of the three
        // keys. The header still shows column 1 descending afterwards, and the filtered rows
        // follow it: "MARIA SOUZA" above "maria Silva".
        QTest::keyClicks(busca, QStringLiteral("mar"));
        QCOMPARE(tabela->horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(tabela->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(coluna(tabela, 1), (QStringList{QStringLiteral("MARIA SOUZA"), QStringLiteral("maria Silva")}));
    }

    // Each row gives a search text, the names expected in the default newest-first order, and the
    // counter text. An empty result shows "nenhuma consulta" rather than a count of zero.
    void buscaPeloArquivo_data()
    {
        QTest::addColumn<QString>("busca");
        QTest::addColumn<QStringList>("nomes");
        QTest::addColumn<QString>("contador");
        QTest::newRow("parte do nome") << QStringLiteral("sil") << QStringList{QStringLiteral("Maria Silva")}
                                       << QStringLiteral("1 consulta(s)");
        QTest::newRow("nome em maiúsculas") << QStringLiteral("MARIA")
                                            << QStringList{QStringLiteral("MARIA SOUZA"), QStringLiteral("Maria Silva")}
                                            << QStringLiteral("2 consulta(s)");
        // A masked fragment with dots is expected to match the unmasked digits stored for that
        // record.
        QTest::newRow("dígitos de um CPF mascarado") << QStringLiteral("144.477") << QStringList{QStringLiteral("Maria Silva")}
                                                     << QStringLiteral("1 consulta(s)");
        QTest::newRow("CNPJ mascarado") << QStringLiteral("11.222.333/0001-81")
                                        << QStringList{QStringLiteral("Empresa X")} << QStringLiteral("1 consulta(s)");
        QTest::newRow("nada") << QStringLiteral("zzz") << QStringList() << QStringLiteral("nenhuma consulta");
    }

    void buscaPeloArquivo()
    {
        QFETCH(QString, busca);
        QFETCH(QStringList, nomes);
        QFETCH(QString, contador);
        // The dates make "Empresa X" the newest and "Maria Silva" the oldest, which fixes the
        // expected name order in every data row.
        gravar(consulta(QStringLiteral("Maria Silva"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        gravar(consulta(QStringLiteral("MARIA SOUZA"), QStringLiteral("52998224725"), QStringLiteral("2024-01-02 08:00:00")));
        gravar(consulta(QStringLiteral("Empresa X"), QStringLiteral("11222333000181"), QStringLiteral("2024-01-03 08:00:00")));

        HistoricoView tela;
        auto *tabela = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
        // A row is selected before the search so the button check below proves that the reload
        // cleared the selection.
        tabela->selectRow(0);
        tela.findChild<QLineEdit *>(QStringLiteral("busca"))->setText(busca);
        QCOMPARE(coluna(tabela, 1), nomes);
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(), contador);
        // A reload drops the selection, so nothing is open-able until a row is picked.
        QVERIFY(!tela.findChild<QPushButton *>(QStringLiteral("abrir"))->isEnabled());
    }

    void reabrirUmaConsulta()
    {
        // Only the newer record carries a stored response. Being the newest, it becomes row 0.
        const QByteArray resposta = R"({"protocolo":{"numero":5,"digito":1},"consumidor":{}})";
        gravar(consulta(QStringLiteral("Velha"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        const qint64 nova = gravar(consulta(QStringLiteral("Nova"), QStringLiteral("52998224725"),
                                            QStringLiteral("2024-05-01 08:00:00")), resposta);
        HistoricoView tela;
        // The window is shown and exposed so visualItemRect returns real coordinates for the mouse
        // clicks.
        tela.resize(900, 600);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        auto *tabela = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
        auto *abrir = tela.findChild<QPushButton *>(QStringLiteral("abrir"));
        QVERIFY(!abrir->isEnabled());
        tabela->selectRow(0);
        QVERIFY(abrir->isEnabled());
        QCOMPARE(tabela->item(0, 0)->data(Qt::UserRole).toLongLong(), nova);

        // The button and a double-click open the same stored consultation.
        QStringList titulos;
        // Records the modal's title and closes it. A handler is registered before each opening,
        // one per modal.
        auto fechar = [&titulos](QWidget *w) {
            titulos << w->windowTitle();
            w->close();
        };
        Testes::aoAbrirModal(fechar);
        QTest::mouseClick(abrir, Qt::LeftButton);
        Testes::aoAbrirModal(fechar);
        const QRect celula = tabela->visualItemRect(tabela->item(0, 1));
        // A real double-click starts with a press, which the view needs to accept the double-click.
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        // Both openings must yield the same title, built from the stored name "Nova".
        QCOMPARE(titulos, QStringList(2, QStringLiteral("Consulta de crédito — Nova")));

        // A consultation that vanished from the archive.
        QSqlQuery apagar;
        // The row is removed directly in the database while the table still lists it.
        QVERIFY(apagar.exec(QStringLiteral("DELETE FROM consultas WHERE id = %1").arg(nova)));
        QString aviso;
        // The warning box's title and text are captured together, then it is dismissed with OK so
        // the click returns.
        Testes::aoAbrirModal([&aviso](QWidget *w) {
            aviso = w->windowTitle() + QLatin1Char('|') + Testes::textoDaCaixa(w);
            Testes::botao(w, QStringLiteral("OK"))->click();
        });
        QTest::mouseClick(abrir, Qt::LeftButton);
        QCOMPARE(aviso, QStringLiteral("Histórico|Esta consulta não foi encontrada."));
        // Opening a missing record does not reload the table, so both rows are still listed.
        QCOMPARE(tabela->rowCount(), 2);
    }

    void larguraDasColunas()
    {
        {
            // An empty archive sizes to the titles but leaves the widths to be set up later.
            HistoricoView vazia;
            auto *tabela = vazia.findChild<QTableWidget *>(QStringLiteral("tabela"));
            // The colunasProntas property marks that column widths have been set up; with no rows
            // they are not, and nothing is saved.
            QVERIFY(!tabela->property("colunasProntas").toBool());
            QVERIFY(!QSettings().contains(ColunasTabela::chave(tabela)));
            QCOMPARE(vazia.findChild<QLabel *>(QStringLiteral("contador"))->text(), QStringLiteral("nenhuma consulta"));
        }
        gravar(consulta(QStringLiteral("Maria Silva"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        QString chave;
        {
            HistoricoView tela;
            auto *tabela = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
            // With at least one row the widths are set up at construction.
            QVERIFY(tabela->property("colunasProntas").toBool());
            chave = ColunasTabela::chave(tabela);
            // The key has the form "colunas/" plus 16 lower-case hex characters.
            QVERIFY(QRegularExpression(QStringLiteral("^colunas/[0-9a-f]{16}$")).match(chave).hasMatch());
            // Resizing a column is enough to update the saved list, which holds one width per
            // column, six here.
            tabela->setColumnWidth(1, 333);
            QCOMPARE(QSettings().value(chave).toList().size(), 6);
            QCOMPARE(QSettings().value(chave).toList().at(1).toInt(), 333);
        }
        {
            HistoricoView outra;
            // A new view restores the saved width for column 1.
            QCOMPARE(outra.findChild<QTableWidget *>(QStringLiteral("tabela"))->columnWidth(1), 333);
        }
        // A list of the wrong length (say, from before a column was added) is ignored.
        QSettings().setValue(chave, QVariantList{400, 400});
        {
            HistoricoView outra;
            auto *tabela = outra.findChild<QTableWidget *>(QStringLiteral("tabela"));
            // A two-entry list against six columns is ignored: the defaults apply and the columns
            // still count as ready.
            QVERIFY(tabela->columnWidth(1) != 400);
            QVERIFY(tabela->property("colunasProntas").toBool());
        }
    }

    // After the window font grows by 6 points, column 0 must widen. QTRY allows the resize to
    // happen later in the event loop. The new width must exceed the width of its title "Consultado
    // em" in the header font.
    void letrasMaioresAlarganAsColunas()
    {
        gravar(consulta(QStringLiteral("Maria Silva"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        HistoricoView tela;
        auto *tabela = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
        const int antes = tabela->columnWidth(0);
        QFont maior = tela.font();
        maior.setPointSizeF(maior.pointSizeF() + 6);
        tela.setFont(maior);
        QTRY_VERIFY(tabela->columnWidth(0) > antes);
        const QFontMetrics medida(tabela->horizontalHeader()->font());
        QVERIFY(tabela->columnWidth(0) > medida.horizontalAdvance(QStringLiteral("Consultado em")));

        // Widths the user chose are kept when the letters change.
        tabela->setColumnWidth(0, 90);
        maior.setPointSizeF(maior.pointSizeF() + 2);
        tela.setFont(maior);
        // A fixed wait, because nothing is expected to happen: a width set by hand stays at 90
        // after another font change.
        QTest::qWait(50);
        QCOMPARE(tabela->columnWidth(0), 90);
    }

    // The key depends only on the header titles, joined with "|" before hashing, so tables
    // differing in one title get different keys.
    void chaveDasColunasSegueOsTitulos()
    {
        QTableWidget a(0, 2);
        a.setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Data")});
        QTableWidget b(0, 2);
        b.setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Dia")});
        // The MD5 of "Nome|Data", in lower-case hex, first 16 characters.
        const QByteArray md5 = QCryptographicHash::hash("Nome|Data", QCryptographicHash::Md5).toHex();
        QCOMPARE(ColunasTabela::chave(&a), QStringLiteral("colunas/") + QString::fromLatin1(md5.left(16)));
        QVERIFY(ColunasTabela::chave(&a) != ColunasTabela::chave(&b));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order,
// calling init before each one.
QTEST_MAIN(TestHistoricoView)
#include "test_historico_view.moc"

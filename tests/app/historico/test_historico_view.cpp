/*
 * Model and widget tests for the history screen over the local archive. They check
 * HistoricoModelo's cells, sort keys and colours, and text sorting that follows
 * `QString::localeAwareCompare` with ties kept in archive order. On the view they check the
 * initial newest-first order, searching at each keystroke over rows already read, and opening a
 * consultation by button or double-click. They also check that a sort keeps the selection, that
 * the archive is read only on the first show and once when its source changes, that
 * `acrescentarNovas` slots new consultations in, and that column widths are saved under a key
 * built from the column titles. `init` empties the archive and the settings before every test, and
 * `initTestCase` points QSettings at a temporary folder. `Consultas::leiturasDaLista` counts how
 * many times the list was read, and the tests compare it before and after an action.
 */
#include "compartilhado/arquivo_compartilhado.h"
#include "historico/busca_historico.h"
#include "tela/colunas_tabela.h"
#include "arquivo/consultas.h"
#include "consultas_de_teste.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "historico/historico_modelo.h"
#include "historico/historico_view.h"
#include "pasta_programa.h"

#include <QAbstractButton>
#include <QBrush>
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
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using ConsultaCredito::Consulta;

namespace {

Consulta consulta(const QString &nome, const QString &documento, const QString &quando, bool restricao = false,
                  const QString &ambiente = QStringLiteral("producao"))
{
    return Testes::consultaDeTeste(nome, documento, quando, restricao, ambiente);
}

qint64 gravar(const Consulta &c, const QByteArray &resposta = QByteArray())
{
    return Testes::gravarConsulta(c, resposta);
}

// Collects one column's values in row order for the given role; HistoricoModelo::PapelChave gives
// the sort key instead of the shown text.
QStringList coluna(const QAbstractItemModel *m, int c, int papel = Qt::DisplayRole)
{
    QStringList textos;
    for (int r = 0; r < m->rowCount(); ++r)
        textos << m->index(r, c).data(papel).toString();
    return textos;
}

QStringList coluna(const QTableView *t, int c, int papel = Qt::DisplayRole)
{
    return coluna(t->model(), c, papel);
}

// The model keeps each row's consultation id in column 0's Qt::UserRole.
QList<qint64> ids(const QAbstractItemModel *m)
{
    QList<qint64> lista;
    for (int r = 0; r < m->rowCount(); ++r)
        lista << m->index(r, 0).data(Qt::UserRole).toLongLong();
    return lista;
}

QList<qint64> ids(const QTableView *t)
{
    return ids(t->model());
}

// The screen as the user first sees it: shown, which is when it reads the archive.
QTableView *mostrar(HistoricoView &tela)
{
    tela.show();
    // A window that never becomes exposed only gives a warning; the test goes on.
    if (!QTest::qWaitForWindowExposed(&tela))
        qWarning("a tela não apareceu");
    return tela.findChild<QTableView *>(QStringLiteral("tabela"));
}

} // namespace

class TestHistoricoView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_ajustes;

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // A bare QSettings() finds its file through the organization and application names.
        QCoreApplication::setOrganizationName(QStringLiteral("Brivel"));
        QCoreApplication::setApplicationName(QStringLiteral("Tarvela"));
        // Column widths go to a per-user store: keep it inside the test's own folder.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_ajustes.path());
    }

    void init()
    {
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        // Clears stored column widths so every test sizes its columns afresh.
        QSettings().clear();
    }

    void cleanupTestCase() { Testes::limparDados(); }

    void celulasDeUmaLinha()
    {
        const qint64 id = gravar(consulta(QStringLiteral("Ângela Souza"), QStringLiteral("12345678909"),
                                          QStringLiteral("2024-03-05 14:07:00"), true, QStringLiteral("treinamento")));
        // This time is not in the stored form, so it cannot be shown as a date.
        Consulta outra = consulta(QStringLiteral("Bruno"), QStringLiteral("52998224725"), QStringLiteral("05/03/2024"));
        const qint64 idOutra = gravar(outra);
        HistoricoModelo modelo;
        modelo.recarregar();
        QCOMPARE(modelo.columnCount(), 6);
        // Ângela's key starts with "2", which sorts after Bruno's "05/03/2024", so newest first
        // puts her on top.
        QCOMPARE(ids(&modelo), (QList<qint64>{id, idOutra}));  // a time that is not a date sorts as its text

        // Shown as: the time in day/month/year with "h" between hours and minutes, the CPF masked,
        // the restriction as words, and the environment as a label ("treinamento" shows as
        // "Teste").
        const QStringList textos{QStringLiteral("05/03/2024 14h07"), QStringLiteral("Ângela Souza"),
                                 QStringLiteral("123.456.789-09"), QStringLiteral("Com restrições"),
                                 QStringLiteral("P-8909"), QStringLiteral("Teste")};
        // Sort keys: the time text followed by the id padded to 12 digits, so that equal times
        // order by id; the lower-cased name; the bare document; "1" or "0" for the restriction;
        // and the protocol and environment label as shown. With id 7, for example, the first key
        // is "2024-03-05 14:07:00000000000007".
        const QStringList chaves{QStringLiteral("2024-03-05 14:07:00") + QString::number(id).rightJustified(12, '0'),
                                 QStringLiteral("ângela souza"), QStringLiteral("12345678909"), QStringLiteral("1"),
                                 QStringLiteral("P-8909"), QStringLiteral("Teste")};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(modelo.index(0, i).data().toString(), textos.at(i));
            QCOMPARE(modelo.index(0, i).data(HistoricoModelo::PapelChave).toString(), chaves.at(i));
        }
        QCOMPARE(modelo.index(0, 0).data(Qt::UserRole).toLongLong(), id);
        QCOMPARE(modelo.idDaLinha(0), id);
        // A restricted result has a foreground colour and the same colour at alpha 40 behind it.
        // Other columns carry no foreground.
        QCOMPARE(modelo.index(0, 3).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(QStringLiteral("#d64545")));
        QColor fundo(QStringLiteral("#d64545"));
        fundo.setAlpha(40);
        QCOMPARE(modelo.index(0, 3).data(Qt::BackgroundRole).value<QBrush>().color(), fundo);
        QVERIFY(!modelo.index(0, 1).data(Qt::ForegroundRole).isValid());

        // A time that does not parse is shown as an empty cell.
        QCOMPARE(modelo.index(1, 0).data().toString(), QString()); // a time that does not parse shows nothing
        QCOMPARE(modelo.index(1, 3).data().toString(), QStringLiteral("Sem restrições"));
        QCOMPARE(modelo.index(1, 3).data(HistoricoModelo::PapelChave).toString(), QStringLiteral("0"));
        QCOMPARE(modelo.index(1, 3).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(QStringLiteral("#2f9e44")));
        QCOMPARE(modelo.index(1, 5).data().toString(), QStringLiteral("Produção"));

        // These titles also feed the column-width key (see chaveDasColunasSegueOsTitulos).
        const QStringList titulos{"Consultado em", "Nome", "CPF/CNPJ", "Resultado", "Protocolo", "Ambiente"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(modelo.headerData(i, Qt::Horizontal).toString(), titulos.at(i));
    }

    // Every text column sorts as QString::localeAwareCompare orders its key; equal keys keep the archive's order.
    void ordenacaoSegueLocaleAwareCompare_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<int>("sentido");
        QTest::newRow("nome, crescente") << 1 << int(Qt::AscendingOrder);
        QTest::newRow("nome, decrescente") << 1 << int(Qt::DescendingOrder);
        QTest::newRow("protocolo, crescente") << 4 << int(Qt::AscendingOrder);
        QTest::newRow("documento, decrescente") << 2 << int(Qt::DescendingOrder);
    }
    void ordenacaoSegueLocaleAwareCompare()
    {
        QFETCH(int, coluna);
        QFETCH(int, sentido);
        // The keys mix accents, capitals, digits compared as text ("10" against "9"), punctuation
        // and an empty string. Each one is used as the name, the document and the protocol, so
        // columns 1, 2 and 4 are all exercised.
        const QStringList chaves{QStringLiteral("ana"),   QStringLiteral("Ana"),    QStringLiteral("ângela"),
                                 QStringLiteral("angela"), QStringLiteral("Álvaro"), QStringLiteral("alvaro"),
                                 QStringLiteral("zé"),     QStringLiteral("ze"),     QStringLiteral("Zeca"),
                                 QStringLiteral("éder"),   QStringLiteral("eder"),   QStringLiteral("10"),
                                 QStringLiteral("9"),      QStringLiteral("a-b"),    QStringLiteral("a b"),
                                 QStringLiteral("ab"),     QString(),                QStringLiteral("ção"),
                                 QStringLiteral("cao"),    QStringLiteral("Çedilha")};
        struct Registro {
            qint64 id;
            QString chave;
        };
        QList<Registro> esperado;
        for (const QString &chave : chaves) {
            // Every row has the same time, so only the column's key decides the order.
            Consulta c = consulta(chave, chave, QStringLiteral("2024-01-01 08:00:00"));
            c.protocolo = chave;
            // The name column sorts by the lower-cased name, as PapelChave showed in
            // celulasDeUmaLinha, and the other columns by the text as it is. Prepending gives the
            // newest-first archive order that ties must keep.
            esperado.prepend({gravar(c), coluna == 1 ? chave.toLower() : chave});  // the archive lists the newest first
        }
        const auto menor = [](const Registro &a, const Registro &b) { return a.chave.localeAwareCompare(b.chave) < 0; };
        // Descending swaps the arguments instead of reversing the list, so rows with equal keys
        // still keep the newest-first order.
        if (sentido == Qt::AscendingOrder)
            std::stable_sort(esperado.begin(), esperado.end(), menor);
        else
            std::stable_sort(esperado.begin(), esperado.end(), [&menor](const Registro &a, const Registro &b) {
                return menor(b, a);
            });
        QList<qint64> idsEsperados;
        for (const Registro &r : esperado)
            idsEsperados << r.id;

        HistoricoModelo modelo;
        modelo.recarregar();
        modelo.sort(coluna, Qt::SortOrder(sentido));
        QCOMPARE(ids(&modelo), idsEsperados);

        // A row recorded later is compared by its own key, and goes before the rows it ties with.
        Consulta nova = consulta(QStringLiteral("Ana"), QStringLiteral("Ana"), QStringLiteral("2024-01-01 08:00:00"));
        // The protocol is set to the name so that every tested column has the key "Ana" (or "ana"
        // by name).
        nova.protocolo = nova.nome;
        const qint64 idNova = gravar(nova);
        // acrescentarNovas brings in what was recorded after the last read and places it by the
        // current sort.
        modelo.acrescentarNovas();
        const QString chaveNova = coluna == 1 ? QStringLiteral("ana") : QStringLiteral("Ana");
        int onde = 0;
        // Walks past the rows that sort strictly before the new key, so the new row lands ahead of
        // its ties. Ascending by name, "ana" goes in front of both existing "ana" and "Ana", which
        // also lower-case to "ana".
        while (onde < esperado.size()
               && (sentido == Qt::AscendingOrder ? esperado.at(onde).chave.localeAwareCompare(chaveNova) < 0
                                                 : chaveNova.localeAwareCompare(esperado.at(onde).chave) < 0))
            ++onde;
        idsEsperados.insert(onde, idNova);
        QCOMPARE(ids(&modelo), idsEsperados);
    }

    // The time column sorts by the stored text and the id, which for the stored form is the collation's order.
    void ordemDoTempoIgualAColacao()
    {
        // Two equal times and times recorded out of order make the id part of the key matter.
        const QStringList tempos{"2023-12-31 23:59:59", "2024-01-01 00:00:00", "2024-01-01 00:00:01", "2024-10-01 09:00:00",
                                 "2024-02-01 10:00:00", "2024-02-01 10:00:00", "2024-02-01 09:59:59", "1999-05-05 05:05:05"};
        QList<qint64> porColacao;
        QHash<qint64, QString> chaves;
        for (const QString &t : tempos) {
            const qint64 id = gravar(consulta(QStringLiteral("x"), QStringLiteral("11144477735"), t));
            porColacao << id;
            // For example "2024-02-01 10:00:00" with id 5 gives the key "2024-02-01
            // 10:00:00000000000005".
            chaves.insert(id, t + QString::number(id).rightJustified(12, '0'));
        }
        std::sort(porColacao.begin(), porColacao.end(),
                  [&](qint64 a, qint64 b) { return chaves.value(a).localeAwareCompare(chaves.value(b)) < 0; });
        HistoricoModelo modelo;
        modelo.recarregar();
        modelo.sort(0, Qt::AscendingOrder);
        QCOMPARE(ids(&modelo), porColacao);
        modelo.sort(0, Qt::DescendingOrder);
        // The id makes every key unique, so descending is the exact reverse.
        std::reverse(porColacao.begin(), porColacao.end());
        QCOMPARE(ids(&modelo), porColacao);
    }

    void ordemInicialEOrdenacao()
    {
        const qint64 a = gravar(consulta(QStringLiteral("maria Silva"), QStringLiteral("11144477735"),
                                         QStringLiteral("2024-01-10 09:00:00"), true));
        const qint64 b = gravar(consulta(QStringLiteral("Álvaro Lima"), QStringLiteral("52998224725"),
                                         QStringLiteral("2024-02-01 10:00:00")));
        const qint64 c = gravar(consulta(QStringLiteral("MARIA SOUZA"), QStringLiteral("11222333000181"),
                                         QStringLiteral("2024-02-01 10:00:00"), true));
        const qint64 d = gravar(consulta(QStringLiteral("bruno Costa"), QStringLiteral("39053344705"),
                                         QStringLiteral("2023-12-31 23:59:59")));

        HistoricoView tela;
        QTableView *tabela = mostrar(tela);
        QVERIFY(tabela);
        // Newest first; the same second ordered by id, the later one on top.
        QCOMPARE(ids(tabela), (QList<qint64>{c, b, a, d}));
        // The counter gives the number of rows shown.
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(), QStringLiteral("4 consulta(s)"));

        // Names sort ignoring case and accents, so "Álvaro" comes before "bruno" and "maria Silva"
        // before "MARIA SOUZA".
        tabela->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(coluna(tabela, 1), (QStringList{QStringLiteral("Álvaro Lima"), QStringLiteral("bruno Costa"),
                                                 QStringLiteral("maria Silva"), QStringLiteral("MARIA SOUZA")}));

        // The restriction key is "1" against "0", so descending puts the restricted rows first.
        tabela->sortByColumn(3, Qt::DescendingOrder);
        QCOMPARE(coluna(tabela, 3).mid(0, 2), QStringList(2, QStringLiteral("Com restrições")));
        QCOMPARE(coluna(tabela, 3).mid(2), QStringList(2, QStringLiteral("Sem restrições")));
        tabela->sortByColumn(5, Qt::AscendingOrder);
        QCOMPARE(coluna(tabela, 5), QStringList(4, QStringLiteral("Produção")));

        // A click on a title sorts by it, a second click turns the direction.
        QHeaderView *cabecalho = tabela->horizontalHeader();
        // A point 5 pixels inside column 2's title, halfway down the header.
        const QPoint titulo(cabecalho->sectionViewportPosition(2) + 5, cabecalho->height() / 2);
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, titulo);
        QCOMPARE(cabecalho->sortIndicatorSection(), 2);
        const QStringList docs = coluna(tabela, 2, HistoricoModelo::PapelChave);
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, titulo);
        QStringList invertidos = docs;
        std::reverse(invertidos.begin(), invertidos.end());
        QCOMPARE(coluna(tabela, 2, HistoricoModelo::PapelChave), invertidos);
        QStringList ordenados = docs;
        std::sort(ordenados.begin(), ordenados.end());
        // Whichever direction the first click chose, one of the two orders is the keys sorted and
        // the other is their reverse.
        QVERIFY(docs == ordenados || invertidos == ordenados);

        // The user's column and direction survive a search at every keystroke.
        cabecalho->setSortIndicator(1, Qt::DescendingOrder);
        // The sort indicator set above is already descending by name when the typing starts.
        auto *busca = tela.findChild<QLineEdit *>(QStringLiteral("busca"));
        // keyClicks types one letter at a time, so the search runs after each keystroke.
        QTest::keyClicks(busca, QStringLiteral("mar"));
        QCOMPARE(cabecalho->sortIndicatorSection(), 1);
        QCOMPARE(cabecalho->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(coluna(tabela, 1), (QStringList{QStringLiteral("MARIA SOUZA"), QStringLiteral("maria Silva")}));
        // ... and a full read of the archive.
        tela.carregar();
        // carregar reads the whole archive again, and the search and sort still apply.
        QCOMPARE(coluna(tabela, 1), (QStringList{QStringLiteral("MARIA SOUZA"), QStringLiteral("maria Silva")}));
    }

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
        // "144.477" gives the digits "144477", found inside "11144477735".
        QTest::newRow("dígitos de um CPF mascarado") << QStringLiteral("144.477") << QStringList{QStringLiteral("Maria Silva")}
                                                     << QStringLiteral("1 consulta(s)");
        QTest::newRow("CNPJ mascarado") << QStringLiteral("11.222.333/0001-81")
                                        << QStringList{QStringLiteral("Empresa X")} << QStringLiteral("1 consulta(s)");
        QTest::newRow("sem acento acha com acento") << QStringLiteral("joao conceicao")
                                                    << QStringList{QStringLiteral("João Conceição")}
                                                    << QStringLiteral("1 consulta(s)");
        // "ângela d'á" folds to "angela d'a", which also matches the name stored with a curly
        // apostrophe.
        QTest::newRow("ângela minúsculo acha ÂNGELA") << QStringLiteral("ângela d'á")
                                                      << QStringList{QStringLiteral("ÂNGELA D’ÁVILA")}
                                                      << QStringLiteral("1 consulta(s)");
        QTest::newRow("nada") << QStringLiteral("zzz") << QStringList() << QStringLiteral("nenhuma consulta");
    }

    void buscaPeloArquivo()
    {
        QFETCH(QString, busca);
        QFETCH(QStringList, nomes);
        QFETCH(QString, contador);
        gravar(consulta(QStringLiteral("Maria Silva"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        gravar(consulta(QStringLiteral("MARIA SOUZA"), QStringLiteral("52998224725"), QStringLiteral("2024-01-02 08:00:00")));
        gravar(consulta(QStringLiteral("Empresa X"), QStringLiteral("11222333000181"), QStringLiteral("2024-01-03 08:00:00")));
        gravar(consulta(QStringLiteral("João Conceição"), QStringLiteral("39053344705"), QStringLiteral("2023-01-03 08:00:00")));
        gravar(consulta(QStringLiteral("ÂNGELA D’ÁVILA"), QStringLiteral("86288366757"), QStringLiteral("2023-01-04 08:00:00")));

        HistoricoView tela;
        QTableView *tabela = mostrar(tela);
        // A row is selected first so that the check below shows the search clearing it.
        tabela->selectRow(0);
        QVERIFY(tela.findChild<QPushButton *>(QStringLiteral("abrir"))->isEnabled());
        // Taken before the search so the count below proves no read happened.
        const int leituras = Consultas::leiturasDaLista();
        tela.findChild<QLineEdit *>(QStringLiteral("busca"))->setText(busca);
        QCOMPARE(coluna(tabela, 1), nomes);
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(), contador);
        // The search runs over the rows already read.
        QCOMPARE(Consultas::leiturasDaLista(), leituras);
        // A new search drops the selection, so nothing is open-able until a row is picked.
        QVERIFY(!tela.findChild<QPushButton *>(QStringLiteral("abrir"))->isEnabled());
        tela.findChild<QLineEdit *>(QStringLiteral("busca"))->clear();
        // Clearing the search brings back all five rows.
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(), QStringLiteral("5 consulta(s)"));
    }

    // Typing a name letter by letter, then taking letters back, always shows what a fresh search would.
    void digitandoEApagando()
    {
        // The documents differ only in their last digit, and each name holds at least one "a".
        const QStringList nomes{"Maria Silva", "Mário Souza", "MARINA D'ÁVILA", "Marta", "Ana Maria", "Rosa Mar",
                                "Túlio Neves"};
        for (int i = 0; i < nomes.size(); ++i)
            gravar(consulta(nomes.at(i), QStringLiteral("1114447773") + QString::number(i),
                            QStringLiteral("2024-01-0%1 08:00:00").arg(i + 1)));
        HistoricoView tela;
        QTableView *tabela = mostrar(tela);
        auto *busca = tela.findChild<QLineEdit *>(QStringLiteral("busca"));
        // Builds what a fresh search shows, using acha itself. It walks the names from last to
        // first because the later dates are newer and the screen lists the newest first.
        const auto esperado = [&nomes](const QString &texto) {
            QStringList r;
            for (int i = nomes.size() - 1; i >= 0; --i) {
                if (BuscaHistorico::acha(texto, nomes.at(i), QStringLiteral("1114447773") + QString::number(i)))
                    r << nomes.at(i);
            }
            return r;
        };
        busca->setFocus();
        // The texts grow, shrink and switch between letters and digits. Some steps only narrow the
        // previous text and others do not.
        for (const char *passo : {"m", "ma", "mar", "mari", "maria", "maria ", "maria s", "maria", "mar", "m", "",
                                     "3", "35", "3", "a", "a3", "a", "", "e", "e3", "e"}) {
            busca->setText(passo);
            QCOMPARE(coluna(tabela, 1), esperado(passo));
        }
    }

    void reabrirUmaConsulta()
    {
        // The stored answer goes with the newer consultation, the one opened below.
        const QByteArray resposta = R"({"protocolo":{"numero":5,"digito":1},"consumidor":{}})";
        gravar(consulta(QStringLiteral("Velha"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        const qint64 nova = gravar(consulta(QStringLiteral("Nova"), QStringLiteral("52998224725"),
                                            QStringLiteral("2024-05-01 08:00:00")), resposta);
        HistoricoView tela;
        tela.resize(900, 600);
        QTableView *tabela = mostrar(tela);
        auto *abrir = tela.findChild<QPushButton *>(QStringLiteral("abrir"));
        // Nothing is selected yet, so there is nothing to open.
        QVERIFY(!abrir->isEnabled());
        tabela->selectRow(0);
        QVERIFY(abrir->isEnabled());
        // The newest consultation is on row 0.
        QCOMPARE(tabela->model()->index(0, 0).data(Qt::UserRole).toLongLong(), nova);

        // The button and a double-click open the same stored consultation.
        QStringList titulos;
        // Records the modal's title and closes it so the test can go on.
        auto fechar = [&titulos](QWidget *w) {
            titulos << w->windowTitle();
            w->close();
        };
        // A handler is set before each action that opens a modal.
        Testes::aoAbrirModal(fechar);
        QTest::mouseClick(abrir, Qt::LeftButton);
        Testes::aoAbrirModal(fechar);
        const QRect celula = tabela->visualRect(tabela->model()->index(0, 1));
        // A real double-click starts with a press, which the view needs to accept the double-click.
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        // Both ways opened a window titled after the consultation's name.
        QCOMPARE(titulos, QStringList(2, QStringLiteral("Consulta de crédito — Nova")));

        // A consultation that vanished from the archive.
        QSqlQuery apagar;
        // The row is deleted straight from the table while the screen still lists it.
        QVERIFY(apagar.exec(QStringLiteral("DELETE FROM consultas WHERE id = %1").arg(nova)));
        QString aviso;
        Testes::aoAbrirModal([&aviso](QWidget *w) {
            aviso = w->windowTitle() + QLatin1Char('|') + Testes::textoDaCaixa(w);
            // The warning box is closed with its OK button.
            Testes::botao(w, QStringLiteral("OK"))->click();
        });
        QTest::mouseClick(abrir, Qt::LeftButton);
        QCOMPARE(aviso, QStringLiteral("Histórico|Esta consulta não foi encontrada."));
        // A failed open leaves the list as it was.
        QCOMPARE(tabela->model()->rowCount(), 2);
    }

    // Sorting moves the rows, not the user's choice: the same consultation stays selected.
    void ordenarMantemAEscolha()
    {
        const qint64 zelia = gravar(consulta(QStringLiteral("Zélia"), QStringLiteral("11144477735"),
                                             QStringLiteral("2024-01-03 08:00:00")));
        gravar(consulta(QStringLiteral("Bruno"), QStringLiteral("52998224725"), QStringLiteral("2024-01-02 08:00:00")));
        gravar(consulta(QStringLiteral("Carla"), QStringLiteral("39053344705"), QStringLiteral("2024-01-01 08:00:00")));
        HistoricoView tela;
        QTableView *tabela = mostrar(tela);
        // Newest first puts Carla, the oldest, on row 2.
        tabela->selectRow(2);  // Carla, the oldest
        const qint64 antes = ids(tabela).at(2);
        // Descending by name gives Zélia, Carla, Bruno, so Carla moves to row 1.
        tabela->sortByColumn(1, Qt::DescendingOrder);
        QCOMPARE(ids(tabela).at(0), zelia);
        QCOMPARE(tabela->currentIndex().row(), 1);
        QCOMPARE(tabela->model()->index(tabela->currentIndex().row(), 0).data(Qt::UserRole).toLongLong(), antes);
        // Only the moved row is selected, and it is the current one, so abrir stays enabled.
        QCOMPARE(tabela->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(tabela->selectionModel()->selectedRows().first().row(), tabela->currentIndex().row());
        QVERIFY(tela.findChild<QPushButton *>(QStringLiteral("abrir"))->isEnabled());
    }

    // Nothing is read before the screen is first shown; later shows read nothing again.
    void soLeAoAparecer()
    {
        gravar(consulta(QStringLiteral("Maria Silva"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        const int leituras = Consultas::leiturasDaLista();
        HistoricoView tela;
        // Only built, not shown yet.
        auto *tabela = tela.findChild<QTableView *>(QStringLiteral("tabela"));
        QCOMPARE(Consultas::leiturasDaLista(), leituras);
        QCOMPARE(tabela->model()->rowCount(), 0);
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(), QString());
        // New consultations before the first show wait for it.
        tela.acrescentarNovas();
        // acrescentarNovas before the first show reads nothing.
        QCOMPARE(Consultas::leiturasDaLista(), leituras);

        mostrar(tela);
        // The first show reads the list once.
        QCOMPARE(Consultas::leiturasDaLista(), leituras + 1);
        QCOMPARE(tabela->model()->rowCount(), 1);
        tela.hide();
        tela.show();
        // Hiding and showing again does not read again.
        QCOMPARE(Consultas::leiturasDaLista(), leituras + 1);
    }

    // Switching the shared archive on or off changes where the list comes from: it is read again, once.
    void umaLeituraAoTrocarDeArquivo()
    {
        gravar(consulta(QStringLiteral("Maria Silva"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        HistoricoView tela;
        mostrar(tela);
        const int leituras = Consultas::leiturasDaLista();
        ArquivoConfiguracao::Configuracao ligado;
        ligado.ligado = true;
        // A server with no password stored leaves the archive in SemSenha, yet the list is still
        // read once.
        ligado.servidor = QStringLiteral("127.0.0.1");
        ArquivoCompartilhado::reconfigurar(ligado);
        QCOMPARE(ArquivoCompartilhado::situacao(), ArquivoCompartilhado::Situacao::SemSenha);
        QCOMPARE(Consultas::leiturasDaLista(), leituras + 1);
        // Switching back to the local file reads once more and shows its one row.
        ArquivoCompartilhado::reconfigurar(ArquivoConfiguracao::Configuracao());
        QCOMPARE(Consultas::leiturasDaLista(), leituras + 2);
        QCOMPARE(tela.findChild<QTableView *>(QStringLiteral("tabela"))->model()->rowCount(), 1);
    }

    // A consultation recorded while the screen is loaded comes in where the user's sort and search put it.
    void novaConsultaEntraNaOrdem_data()
    {
        QTest::addColumn<int>("porColuna");
        QTest::addColumn<int>("sentido");
        QTest::addColumn<QString>("busca");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("quando");
        QTest::addColumn<QStringList>("nomes");
        const QString agora = QStringLiteral("2024-06-01 08:00:00");
        QTest::newRow("a mais nova, no topo") << 0 << int(Qt::DescendingOrder) << "" << "Nova" << agora
                                              << QStringList{"Nova", "Carla", "Bruno", "Ana"};
        QTest::newRow("a mais nova, embaixo") << 0 << int(Qt::AscendingOrder) << "" << "Nova" << agora
                                              << QStringList{"Ana", "Bruno", "Carla", "Nova"};
        // 12:00 on 01-02 falls between Bruno (01-02 08:00) and Carla (01-03), so newest first puts
        // the new row second.
        QTest::newRow("hora antiga vai ao seu lugar") << 0 << int(Qt::DescendingOrder) << "" << "Nova"
                                                      << "2024-01-02 12:00:00"
                                                      << QStringList{"Carla", "Nova", "Bruno", "Ana"};
        QTest::newRow("por nome") << 1 << int(Qt::AscendingOrder) << "" << "Bia" << agora
                                  << QStringList{"Ana", "Bia", "Bruno", "Carla"};
        QTest::newRow("por nome, invertido") << 1 << int(Qt::DescendingOrder) << "" << "Zé" << agora
                                             << QStringList{"Zé", "Carla", "Bruno", "Ana"};
        // "r" is in Bruno and Carla but not in Ana or Zé, so the new Zé stays hidden.
        QTest::newRow("fora da busca") << 1 << int(Qt::AscendingOrder) << "r" << "Zé" << agora
                                       << QStringList{"Bruno", "Carla"};
        // "Ártemis" contains the "r" and sorts first by its folded name.
        QTest::newRow("dentro da busca") << 1 << int(Qt::AscendingOrder) << "r" << "Ártemis" << agora
                                         << QStringList{"Ártemis", "Bruno", "Carla"};
    }
    void novaConsultaEntraNaOrdem()
    {
        QFETCH(int, porColuna);
        QFETCH(int, sentido);
        QFETCH(QString, busca);
        QFETCH(QString, nome);
        QFETCH(QString, quando);
        QFETCH(QStringList, nomes);
        gravar(consulta(QStringLiteral("Ana"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        gravar(consulta(QStringLiteral("Bruno"), QStringLiteral("52998224725"), QStringLiteral("2024-01-02 08:00:00")));
        gravar(consulta(QStringLiteral("Carla"), QStringLiteral("39053344705"), QStringLiteral("2024-01-03 08:00:00")));
        HistoricoView tela;
        QTableView *tabela = mostrar(tela);
        tabela->sortByColumn(porColuna, Qt::SortOrder(sentido));
        tela.findChild<QLineEdit *>(QStringLiteral("busca"))->setText(busca);
        // Taken after the sort and the search so only acrescentarNovas is counted.
        const int leituras = Consultas::leiturasDaLista();

        gravar(consulta(nome, QStringLiteral("86288366757"), quando));
        tela.acrescentarNovas();
        QCOMPARE(coluna(tabela, 1), nomes);
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(),
                 QStringLiteral("%1 consulta(s)").arg(nomes.size()));
        // Bringing in the new row costs exactly one read of the list.
        QCOMPARE(Consultas::leiturasDaLista(), leituras + 1);
        // Nothing new: nothing changes.
        tela.acrescentarNovas();
        // A second call finds nothing new and leaves the order as it was.
        QCOMPARE(coluna(tabela, 1), nomes);
    }

    // A read that failed shows an empty table; the next consultation recorded brings every row.
    void leituraQueFalhouVoltaComANovaConsulta()
    {
        for (int i = 0; i < 3; ++i)
            gravar(consulta(QStringLiteral("Pessoa %1").arg(i), QStringLiteral("1114447773%1").arg(i),
                            QStringLiteral("2024-01-0%1 08:00:00").arg(i + 1)));
        QSqlQuery q;
        // Renaming a column the list needs makes the first read fail.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE consultas RENAME COLUMN protocolo TO protocolo_velho")));
        HistoricoView tela;
        QTableView *tabela = mostrar(tela);
        // The failed read shows an empty table and the "nenhuma consulta" counter.
        QCOMPARE(tabela->model()->rowCount(), 0);
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(), QStringLiteral("nenhuma consulta"));

        // The column gets its name back before the next consultation is recorded.
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE consultas RENAME COLUMN protocolo_velho TO protocolo")));
        gravar(consulta(QStringLiteral("Nova"), QStringLiteral("52998224725"), QStringLiteral("2024-02-01 08:00:00")));
        // After a failed read, acrescentarNovas brings all four rows, not only the new one.
        tela.acrescentarNovas();
        QCOMPARE(coluna(tabela, 1), (QStringList{"Nova", "Pessoa 2", "Pessoa 1", "Pessoa 0"}));
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("contador"))->text(), QStringLiteral("4 consulta(s)"));
    }

    void larguraDasColunas()
    {
        {
            // An empty archive sizes to the titles but leaves the widths to be set up later.
            HistoricoView vazia;
            // With no rows the columns are sized to the titles, but are not marked ready and no
            // widths are stored.
            auto *tabela = mostrar(vazia);
            QVERIFY(!tabela->property("colunasProntas").toBool());
            QVERIFY(!QSettings().contains(ColunasTabela::chave(tabela)));
            QCOMPARE(vazia.findChild<QLabel *>(QStringLiteral("contador"))->text(), QStringLiteral("nenhuma consulta"));
            QVERIFY(!vazia.findChild<QPushButton *>(QStringLiteral("abrir"))->isEnabled());
            const QFontMetrics medida(tabela->horizontalHeader()->font());
            // Column 0 is at least as wide as its title.
            QVERIFY(tabela->columnWidth(0) >= medida.horizontalAdvance(QStringLiteral("Consultado em")));
        }
        gravar(consulta(QStringLiteral("Maria Silva"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        QString chave;
        {
            HistoricoView tela;
            auto *tabela = mostrar(tela);
            QVERIFY(tabela->property("colunasProntas").toBool());
            chave = ColunasTabela::chave(tabela);
            // The key is "colunas/" followed by 16 lower-case hexadecimal characters.
            QVERIFY(QRegularExpression(QStringLiteral("^colunas/[0-9a-f]{16}$")).match(chave).hasMatch());
            // Changing one width stores all six widths as one list.
            tabela->setColumnWidth(1, 333);
            QCOMPARE(QSettings().value(chave).toList().size(), 6);
            QCOMPARE(QSettings().value(chave).toList().at(1).toInt(), 333);
        }
        {
            HistoricoView outra;
            // A new screen takes its widths from the stored list.
            QCOMPARE(mostrar(outra)->columnWidth(1), 333);
        }
        // A list of the wrong length (say, from before a column was added) is ignored.
        QSettings().setValue(chave, QVariantList{400, 400});
        {
            // With a two-width list for six columns, the screen sizes its own columns and marks
            // them ready.
            HistoricoView outra;
            auto *tabela = mostrar(outra);
            QVERIFY(tabela->columnWidth(1) != 400);
            QVERIFY(tabela->property("colunasProntas").toBool());
        }
    }

    void letrasMaioresAlarganAsColunas()
    {
        gravar(consulta(QStringLiteral("Maria Silva"), QStringLiteral("11144477735"), QStringLiteral("2024-01-01 08:00:00")));
        HistoricoView tela;
        auto *tabela = mostrar(tela);
        // Width before the larger font.
        const int antes = tabela->columnWidth(0);
        QFont maior = tela.font();
        maior.setPointSizeF(maior.pointSizeF() + 6);
        tela.setFont(maior);
        // QTRY_VERIFY keeps retrying, so a width that changes some time after the font does is
        // still caught.
        QTRY_VERIFY(tabela->columnWidth(0) > antes);
        const QFontMetrics medida(tabela->horizontalHeader()->font());
        QVERIFY(tabela->columnWidth(0) > medida.horizontalAdvance(QStringLiteral("Consultado em")));

        // Widths the user chose are kept when the letters change.
        tabela->setColumnWidth(0, 90);
        // Changing the font again, after the user's own width of 90.
        maior.setPointSizeF(maior.pointSizeF() + 2);
        tela.setFont(maior);
        // Gives any resizing that follows the font change time to run before checking.
        QTest::qWait(50);
        QCOMPARE(tabela->columnWidth(0), 90);
    }

    void chaveDasColunasSegueOsTitulos()
    {
        QTableWidget a(0, 2);
        a.setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Data")});
        QTableWidget b(0, 2);
        b.setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Dia")});
        // The MD5 of "Nome|Data", in lower-case hex, first 16 characters.
        const QByteArray md5 = QCryptographicHash::hash("Nome|Data", QCryptographicHash::Md5).toHex();
        // The key is the titles joined with "|", hashed, and its first 16 hex characters added
        // after "colunas/".
        QCOMPARE(ColunasTabela::chave(&a), QStringLiteral("colunas/") + QString::fromLatin1(md5.left(16)));
        // One title differs, so the keys differ.
        QVERIFY(ColunasTabela::chave(&a) != ColunasTabela::chave(&b));
        // The history's own titles give the history's key.
        HistoricoView tela;
        // The history screen is only built, never shown, and its key still equals the key of a
        // table with the same six titles.
        QTableWidget mesmos(0, 6);
        mesmos.setHorizontalHeaderLabels({"Consultado em", "Nome", "CPF/CNPJ", "Resultado", "Protocolo", "Ambiente"});
        QCOMPARE(ColunasTabela::chave(tela.findChild<QTableView *>(QStringLiteral("tabela"))), ColunasTabela::chave(&mesmos));
    }
};

// QTEST_MAIN creates the application the widgets need.
QTEST_MAIN(TestHistoricoView)
#include "test_historico_view.moc"

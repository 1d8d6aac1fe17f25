/*
 * Tests the settings screen: its layout, the appearance form with theme and letter-size combos,
 * the text that says where the data is kept, the backups folder button, the credit bureau panel
 * and the wiring in the main window. The form is locked until Alterar; while it is unlocked, each
 * combo change emits aparenciaEscolhida as a preview without storing. Salvar stores through
 * CfgApp, emits once and locks; Cancelar emits the stored look again and locks, and carregar
 * refills the combos silently and locks. The bureau panel has its own Alterar and Salvar and
 * reports through spcMudou whatever state the form is in. init wipes the data and opens a fresh
 * local database before each test.
 */
#include "ambiente_usuario.h"
#include "base/cfg_app.h"
#include "configuracoes/configuracoes_regras.h"
#include "configuracoes/configuracoes_view.h"
#include "consultar/consultar_view.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "tela/gui_tema.h"
#include "mainwindow.h"
#include "pasta_programa.h"
#include "spc_configuracao.h"
#include "urls_abertas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>

namespace {

QComboBox *comboTema(QWidget &v) { return v.findChild<QComboBox *>(QStringLiteral("tema")); }
QComboBox *comboTamanho(QWidget &v) { return v.findChild<QComboBox *>(QStringLiteral("tamanhoLetra")); }
QPushButton *botaoDoForm(QWidget &v, const char *nome)
{
    return v.findChild<QPushButton *>(QString::fromLatin1(nome));
}

// Takes the first panel of that type found under the view; the tests assume there is only one.
ConsultaCreditoTelas::Configuracao *painelSpc(QWidget &v)
{
    return v.findChild<ConsultaCreditoTelas::Configuracao *>();
}

// The panel's field in the form row with that label.
QLineEdit *campoDoPainel(QWidget *painel, const QString &rotulo)
{
    // Labels must match exactly, colon included; the result is null when no label matches or when
    // the label's buddy is not a line edit.
    const auto rotulos = painel->findChildren<QLabel *>();
    for (QLabel *l : rotulos) {
        if (l->text() == rotulo)
            return qobject_cast<QLineEdit *>(l->buddy());
    }
    return nullptr;
}

// Unlocks the bureau panel, types an operator and both products (production) and saves it.
void salvarPainel(QWidget *painel, const QString &operador)
{
    // The panel is locked like the form, so its own Alterar must be clicked before its fields
    // accept typing.
    QTest::mouseClick(Testes::botao(painel, QStringLiteral("Alterar")), Qt::LeftButton);
    QLineEdit *op = campoDoPainel(painel, QStringLiteral("Código do operador:"));
    QLineEdit *pf = campoDoPainel(painel, QStringLiteral("Produto para CPF:"));
    QLineEdit *pj = campoDoPainel(painel, QStringLiteral("Produto para CNPJ:"));
    QVERIFY(op && pf && pj);
    // keyClicks appends to what is already there, so this relies on the fields starting empty.
    QTest::keyClicks(op, operador);
    QTest::keyClicks(pf, QStringLiteral("325"));
    QTest::keyClicks(pj, QStringLiteral("326"));
    QAbstractButton *salvar = Testes::botao(painel, QStringLiteral("Salvar"));
    // Save is expected to be enabled once all three fields are filled.
    QVERIFY(salvar->isEnabled());
    QTest::mouseClick(salvar, Qt::LeftButton);
}

// The form's state as the user sees it: locked means Alterar on, the rest off.
bool travado(QWidget &v)
{
    // Locked means all five conditions hold; destravado is the opposite on each one, so a mixed
    // state makes both helpers false.
    return botaoDoForm(v, "alterar")->isEnabled() && !botaoDoForm(v, "cancelar")->isEnabled()
        && !botaoDoForm(v, "salvar")->isEnabled() && !comboTema(v)->isEnabled() && !comboTamanho(v)->isEnabled();
}
bool destravado(QWidget &v)
{
    return !botaoDoForm(v, "alterar")->isEnabled() && botaoDoForm(v, "cancelar")->isEnabled()
        && botaoDoForm(v, "salvar")->isEnabled() && comboTema(v)->isEnabled() && comboTamanho(v)->isEnabled();
}

// Builds the argument list a spy records for one aparenciaEscolhida emission: the theme key, then
// the size index.
QList<QVariant> aparencia(const QString &tema, int tamanho) { return {tema, tamanho}; }

void escolher(QComboBox *combo, const QVariant &dado)
{
    // The test fails if the value is not among the items. Qt emits no change when the index is
    // already current, so choosing the current item would produce no preview.
    const int i = combo->findData(dado);
    QVERIFY(i >= 0);
    combo->setCurrentIndex(i);
}

} // namespace

class TestConfiguracoesView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test starts with no stored settings, so the defaults asserted below really are
        // defaults.
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase() { Testes::limparDados(); }

    void estrutura()
    {
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));

        auto *rolagem = v.findChild<QScrollArea *>(QStringLiteral("rolagem"));
        // The content resizes with the scroll area, and the scroll area draws no frame of its own.
        QVERIFY(rolagem && rolagem->widgetResizable() && rolagem->frameShape() == QFrame::NoFrame);
        auto *titulo = v.findChild<QLabel *>(QStringLiteral("tituloTela"));
        QCOMPARE(titulo->text(), QStringLiteral("Configurações"));
        QCOMPARE(titulo->textFormat(), Qt::PlainText);

        // Groups top to bottom; the data group is part of the form (the shared archive), so the buttons follow it.
        QStringList grupos;
        // Titles are read in a fixed order, so the comparison also checks that each group sits
        // under the expected name.
        for (const char *nome : {"grupoSpc", "grupoAparencia", "grupoDados"})
            grupos << v.findChild<QGroupBox *>(QString::fromLatin1(nome))->title();
        QCOMPARE(grupos, (QStringList{"SPC Brasil (pela CDL da sua cidade)", "Aparência", "Dados"}));
        const auto y = [&v](QWidget *w) { return w->mapTo(&v, QPoint(0, 0)).y(); };
        QVERIFY(y(v.findChild<QGroupBox *>(QStringLiteral("grupoSpc"))) < y(comboTema(v)));
        QVERIFY(y(comboTamanho(v)) < y(v.findChild<QGroupBox *>(QStringLiteral("grupoDados"))));
        QVERIFY(y(v.findChild<QGroupBox *>(QStringLiteral("grupoDados"))) < y(botaoDoForm(v, "salvar")));
        QVERIFY(painelSpc(v));
        QVERIFY(painelSpc(v)->parentWidget() == v.findChild<QGroupBox *>(QStringLiteral("grupoSpc")));

        // Every theme in catalogue order, shown by its display name.
        QComboBox *tema = comboTema(v);
        // The theme combo mirrors the catalogue: same count and order, the key as item data and
        // the display name as text.
        const QStringList chaves = Tema::nomesTemas();
        QCOMPARE(tema->count(), chaves.size());
        for (int i = 0; i < chaves.size(); ++i) {
            QCOMPARE(tema->itemData(i).toString(), chaves.at(i));
            QCOMPARE(tema->itemText(i), Tema::nomeExibicao(chaves.at(i)));
        }
        QCOMPARE(tema->itemText(0), QStringLiteral("Verde-água"));
        QVERIFY(tema->minimumWidth() >= 220);
        QComboBox *tamanho = comboTamanho(v);
        // The size items carry 0, 1 and 2 as data, equal to their index; these numbers are what
        // tamanho_letra stores.
        QCOMPARE(tamanho->count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tamanho->itemData(i).toInt(), i);
        QCOMPARE((QStringList{tamanho->itemText(0), tamanho->itemText(1), tamanho->itemText(2)}),
                 (QStringList{"Normal", "Grande", "Maior"}));

        // Nothing stored: the default theme, normal letters, and the form locked.
        QCOMPARE(tema->currentData().toString(), QStringLiteral("ardosia"));
        QCOMPARE(tamanho->currentText(), QStringLiteral("Normal"));
        QVERIFY(travado(v));
        for (const char *nome : {"alterar", "cancelar", "salvar"}) {
            QPushButton *b = botaoDoForm(v, nome);
            // Each form button follows the same width rule: at least 120 px, or its text plus 36.
            QCOMPARE(b->width(), qMax(120, b->fontMetrics().horizontalAdvance(b->text()) + 36));
        }

        auto *dados = v.findChild<QLabel *>(QStringLiteral("ondeFicamOsDados"));
        // The label shows exactly what textoDados builds for this computer's database and backups
        // folder, with the path in bold, native separators and text the mouse can select.
        QCOMPARE(dados->text(), ConfiguracoesRegras::textoDados(DbLocal::caminhoDb(), DbLocal::pastaDeBackups()));
        QVERIFY(dados->text().contains(QStringLiteral("<b>") + QDir::toNativeSeparators(DbLocal::caminhoDb())));
        QVERIFY(dados->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void textoDosDados_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("backups");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("esperado");
        // Expected paths go through toNativeSeparators, so the same row holds on systems with
        // either separator.
        QTest::newRow("simples") << "/opt/Tarvela/db/tarvela.db" << "/opt/Tarvela/db-backup" << QString()
                                 << "O histórico das consultas fica em <b>" + QDir::toNativeSeparators("/opt/Tarvela/db/tarvela.db")
                                        + "</b>, só neste computador (não vai ao servidor da Brivel).<br>O backup "
                                          "automático (um por dia do mês, feito ao fechar o programa) fica em <b>"
                                        + QDir::toNativeSeparators("/opt/Tarvela/db-backup") + "</b>.";
        // A shop's folder name may hold characters that mean something in HTML; "%2" must stay as typed.
        QTest::newRow("escapado") << "/Loja <A&B> %2/db/tarvela.db" << "/Loja <A&B> %2/db-backup" << QString()
                                  << "O histórico das consultas fica em <b>"
                                         + QDir::toNativeSeparators("/Loja &lt;A&amp;B&gt; %2/db/tarvela.db")
                                         + "</b>, só neste computador (não vai ao servidor da Brivel).<br>O backup "
                                           "automático (um por dia do mês, feito ao fechar o programa) fica em <b>"
                                         + QDir::toNativeSeparators("/Loja &lt;A&amp;B&gt; %2/db-backup") + "</b>.";
        // With a shared archive the history is not on this computer alone.
        QTest::newRow("compartilhado") << "/opt/Tarvela/db/tarvela.db" << "/opt/Tarvela/db-backup" << "loja<1>:5432/tarvela"
                                       << "O histórico das consultas fica em <b>"
                                              + QDir::toNativeSeparators("/opt/Tarvela/db/tarvela.db")
                                              + "</b> e no arquivo compartilhado da loja, no servidor "
                                                "<b>loja&lt;1&gt;:5432/tarvela</b> (não vai ao servidor da Brivel).<br>O "
                                                "backup automático deste computador (um por dia do mês, feito ao fechar "
                                                "o programa) fica em <b>"
                                              + QDir::toNativeSeparators("/opt/Tarvela/db-backup")
                                              + "</b>; o do servidor é feito na loja.";
    }
    void textoDosDados()
    {
        QFETCH(QString, db);
        QFETCH(QString, backups);
        QFETCH(QString, servidor);
        QFETCH(QString, esperado);
        // The three-argument form is tested directly; the screen uses the shorter call seen in
        // estrutura.
        QCOMPARE(ConfiguracoesRegras::textoDados(db, backups, servidor), esperado);
    }

    void temaGuardadoEscolheOItem_data()
    {
        QTest::addColumn<bool>("guardar");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("texto");
        // Nothing stored and an empty value both give the default "ardosia"; an unknown key, or a
        // known key with different capitals, falls back to item 0, "verde_agua", so keys are
        // matched with case taken into account.
        QTest::newRow("nada guardado") << false << "" << "ardosia" << "Ardósia";
        QTest::newRow("vazio") << true << "" << "ardosia" << "Ardósia";
        QTest::newRow("grafite") << true << "grafite" << "grafite" << "Grafite (escuro)";
        QTest::newRow("ultimo") << true << "doce" << "doce" << "Doce";
        QTest::newRow("fora do catalogo") << true << "neon" << "verde_agua" << "Verde-água";
        QTest::newRow("caixa diferente") << true << "Ardosia" << "verde_agua" << "Verde-água";
    }
    void temaGuardadoEscolheOItem()
    {
        QFETCH(bool, guardar);
        QFETCH(QString, guardado);
        QFETCH(QString, chave);
        QFETCH(QString, texto);
        if (guardar)
            CfgApp::salvarTema(guardado);
        ConfiguracoesView v;
        QCOMPARE(comboTema(v)->currentData().toString(), chave);
        QCOMPARE(comboTema(v)->currentText(), texto);
    }

    void tamanhoGuardadoEscolheOItem_data()
    {
        // Only "1" and "2" pick a larger size; values out of range, negative values, words and
        // empty text all give Normal.
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("ausente") << QString() << "Normal";
        QTest::newRow("0") << "0" << "Normal";
        QTest::newRow("1") << "1" << "Grande";
        QTest::newRow("2") << "2" << "Maior";
        QTest::newRow("3") << "3" << "Normal";
        QTest::newRow("5") << "5" << "Normal";
        QTest::newRow("-1") << "-1" << "Normal";
        QTest::newRow("texto") << "grande" << "Normal";
        QTest::newRow("vazio") << "" << "Normal";
    }
    void tamanhoGuardadoEscolheOItem()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, texto);
        // A null string means the key is not stored at all, while the "vazio" row does store an
        // empty value.
        if (!guardado.isNull())
            CfgApp::salvar(QStringLiteral("tamanho_letra"), guardado);
        // A theme that is stored too must not disturb the size.
        CfgApp::salvarTema(QStringLiteral("praia"));
        ConfiguracoesView v;
        QCOMPARE(comboTamanho(v)->currentText(), texto);
        QCOMPARE(comboTema(v)->currentData().toString(), QStringLiteral("praia"));
    }

    void previaSoEnquantoDestravado()
    {
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QSignalSpy aparencias(&v, &ConfiguracoesView::aparenciaEscolhida);

        // Locked: the combos only show what is stored, so nothing is previewed.
        escolher(comboTema(v), QStringLiteral("terminal"));
        escolher(comboTamanho(v), 2);
        QCOMPARE(aparencias.count(), 0);
        v.carregar();
        QCOMPARE(aparencias.count(), 0);

        QTest::mouseClick(botaoDoForm(v, "alterar"), Qt::LeftButton);
        // Unlocking by itself emits nothing.
        QVERIFY(destravado(v));
        QCOMPARE(aparencias.count(), 0);
        escolher(comboTema(v), QStringLiteral("grafite"));
        QCOMPARE(aparencias.count(), 1);
        // The size is 0 here because carregar above put the combo back to the stored Normal,
        // undoing the locked change to 2.
        QCOMPARE(aparencias.takeFirst(), aparencia(QStringLiteral("grafite"), 0));
        escolher(comboTamanho(v), 1);
        QCOMPARE(aparencias.count(), 1);
        QCOMPARE(aparencias.takeFirst(), aparencia(QStringLiteral("grafite"), 1));

        // Choosing with the keyboard previews as well.
        comboTema(v)->setFocus();
        // The Down key moves to the next catalogue entry after "grafite", so the expected key is
        // item 8 and the size stays 1.
        QTest::keyClick(comboTema(v), Qt::Key_Down);
        QCOMPARE(aparencias.count(), 1);
        QCOMPARE(aparencias.takeFirst(), aparencia(Tema::nomesTemas().at(8), 1));

        // A preview is not a choice: nothing reaches storage.
        QCOMPARE(CfgApp::tema(), QString());
        QCOMPARE(CfgApp::valor(QStringLiteral("tamanho_letra"), QStringLiteral("ausente")), QStringLiteral("ausente"));

        // Reloading while unlocked fills the combos without previewing, and locks.
        v.carregar();
        QCOMPARE(aparencias.count(), 0);
        QVERIFY(travado(v));
    }

    void cancelarVoltaAoVisualGuardado()
    {
        // Stored look: "grafite" at size 1 ("Grande"); the two choices below emit two previews.
        CfgApp::salvarTema(QStringLiteral("grafite"));
        CfgApp::salvar(QStringLiteral("tamanho_letra"), QStringLiteral("1"));
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QSignalSpy aparencias(&v, &ConfiguracoesView::aparenciaEscolhida);

        QTest::mouseClick(botaoDoForm(v, "alterar"), Qt::LeftButton);
        escolher(comboTema(v), QStringLiteral("doce"));
        escolher(comboTamanho(v), 2);
        QCOMPARE(aparencias.count(), 2);
        QCOMPARE(aparencias.last(), aparencia(QStringLiteral("doce"), 2));

        // Cancelar emits one more time with the stored look so the preview is undone, puts the
        // combos back and leaves storage as it was.
        QTest::mouseClick(botaoDoForm(v, "cancelar"), Qt::LeftButton);
        QCOMPARE(aparencias.count(), 3);
        QCOMPARE(aparencias.last(), aparencia(QStringLiteral("grafite"), 1));
        QCOMPARE(comboTema(v)->currentData().toString(), QStringLiteral("grafite"));
        QCOMPARE(comboTamanho(v)->currentText(), QStringLiteral("Grande"));
        QVERIFY(travado(v));
        QCOMPARE(CfgApp::tema(), QStringLiteral("grafite"));
        QCOMPARE(CfgApp::valor(QStringLiteral("tamanho_letra")), QStringLiteral("1"));
    }

    void salvarGuardaETrava()
    {
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QSignalSpy aparencias(&v, &ConfiguracoesView::aparenciaEscolhida);

        QTest::mouseClick(botaoDoForm(v, "alterar"), Qt::LeftButton);
        escolher(comboTema(v), QStringLiteral("terminal"));
        escolher(comboTamanho(v), 2);
        // Clearing drops the previews, so only the save's emission is counted below.
        aparencias.clear();
        QTest::mouseClick(botaoDoForm(v, "salvar"), Qt::LeftButton);

        QCOMPARE(CfgApp::tema(), QStringLiteral("terminal"));
        QCOMPARE(CfgApp::valor(QStringLiteral("tamanho_letra")), QStringLiteral("2"));
        QCOMPARE(aparencias.count(), 1);
        QCOMPARE(aparencias.first(), aparencia(QStringLiteral("terminal"), 2));
        QVERIFY(travado(v));

        // Saving the first item stores it too (not "nothing chosen").
        QTest::mouseClick(botaoDoForm(v, "alterar"), Qt::LeftButton);
        // Item 0 is stored as "verde_agua" and "0", not as an empty value, so choosing the first
        // item does not look like "nothing chosen".
        comboTema(v)->setCurrentIndex(0);
        comboTamanho(v)->setCurrentIndex(0);
        QTest::mouseClick(botaoDoForm(v, "salvar"), Qt::LeftButton);
        QCOMPARE(CfgApp::tema(), QStringLiteral("verde_agua"));
        QCOMPARE(CfgApp::valor(QStringLiteral("tamanho_letra")), QStringLiteral("0"));

        // A new screen shows what was stored.
        ConfiguracoesView outra;
        QCOMPARE(comboTema(outra)->currentData().toString(), QStringLiteral("verde_agua"));
        QCOMPARE(comboTamanho(outra)->currentText(), QStringLiteral("Normal"));
    }

    void painelDoSpcAvisaQuandoGuarda()
    {
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QSignalSpy mudou(&v, &ConfiguracoesView::spcMudou);
        QSignalSpy aparencias(&v, &ConfiguracoesView::aparenciaEscolhida);

        // A save in the panel emits spcMudou once, and the stored config is read back through
        // Consultas. The environment comes out as "producao" although none was typed.
        salvarPainel(painelSpc(v), QStringLiteral("123456"));
        QCOMPARE(mudou.count(), 1);
        const ConsultaCredito::Config salvo = Consultas::config();
        QCOMPARE(salvo.operador, QStringLiteral("123456"));
        QCOMPARE(salvo.produtoPf, QStringLiteral("325"));
        QCOMPARE(salvo.produtoPj, QStringLiteral("326"));
        QCOMPARE(salvo.ambiente, QStringLiteral("producao"));
        // The panel is apart from the form: the form stays locked and the look untouched.
        QVERIFY(travado(v));
        QCOMPARE(aparencias.count(), 0);
    }

    void painelQueNaoConsegueGuardarNaoAvisa()
    {
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QSignalSpy mudou(&v, &ConfiguracoesView::spcMudou);
        // Dropping the config table makes the panel's save fail.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE credito_config")));

        QString titulo, texto;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            titulo = caixa->windowTitle();
            texto = Testes::textoDaCaixa(caixa);
            Testes::botao(caixa, QStringLiteral("OK"))->click();
        });
        salvarPainel(painelSpc(v), QStringLiteral("123456"));
        QCOMPARE(titulo, QStringLiteral("Consulta de crédito"));
        // The message starts with a fixed prefix and names the table; QVERIFY2 prints the whole
        // text if the check fails.
        QVERIFY2(texto.startsWith(QStringLiteral("Não foi possível salvar:\n")) && texto.contains("credito_config"),
                 qPrintable(texto));
        // A failed save does not announce a change.
        QCOMPARE(mudou.count(), 0);
    }

    void abrirAPastaDosBackups()
    {
        // Collects the URLs the view asks to open, so the test can check them.
        Testes::UrlsAbertas abertas;
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        const QString pasta = DbLocal::pastaDeBackups();
        // The folder does not exist before the first click; the click creates it and then opens
        // it.
        QVERIFY(!QFileInfo::exists(pasta));

        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("abrirBackups")), Qt::LeftButton);
        QVERIFY(QFileInfo(pasta).isDir());
        QCOMPARE(abertas.urls(), QList<QUrl>{QUrl::fromLocalFile(pasta)});

        // Once more with the folder there and a backup in it.
        QFile backup(pasta + QStringLiteral("/db-01-10h00.db"));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.close();
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("abrirBackups")), Qt::LeftButton);
        QCOMPARE(abertas.urls().size(), 2);
        QVERIFY(backup.exists());
    }

    // An installed copy: the block and the button show and open the user's folder, never the program's.
    void dadosDeUmaCopiaInstalada()
    {
#ifdef Q_OS_WIN
        QSKIP("the user's folder comes from the Windows profile, which a test cannot point elsewhere");
#endif
        Testes::CasaTemporaria casa;
        // The marker file in the program folder makes the data move to the user's folder, as the
        // comparisons below show; the database is initialised again after the marker is in place.
        const QString marca = Testes::pastaDoPrograma() + QLatin1Char('/') + QLatin1String(DbLocal::marcaDadosNoUsuario);
        QFile arquivoMarca(marca);
        QVERIFY(arquivoMarca.open(QIODevice::WriteOnly));
        arquivoMarca.close();
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));

        const QString usuario = casa.dados() + QStringLiteral("/Brivel/Tarvela");
        Testes::UrlsAbertas abertas;
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        const QString texto = v.findChild<QLabel *>(QStringLiteral("ondeFicamOsDados"))->text();
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("abrirBackups")), Qt::LeftButton);
        // The marker and the data are removed before the comparisons, so a failing check does not
        // leave the marker behind for later tests.
        QFile::remove(marca);
        Testes::limparDados();

        // Both paths shown are under the user's data folder, and the program folder does not
        // appear at all.
        QCOMPARE(texto, ConfiguracoesRegras::textoDados(usuario + QStringLiteral("/db/tarvela.db"),
                                                         usuario + QStringLiteral("/db-backup")));
        QVERIFY(!texto.contains(QDir::toNativeSeparators(Testes::pastaDoPrograma())));
        QCOMPARE(abertas.urls(), QList<QUrl>{QUrl::fromLocalFile(usuario + QStringLiteral("/db-backup"))});
        QVERIFY(QFileInfo(usuario + QStringLiteral("/db-backup")).isDir());
    }

    void pastaDosBackupsQueNaoPodeSerCriada()
    {
        Testes::UrlsAbertas abertas;
        // A file where the folder should be.
        QFile estorvo(DbLocal::pastaDeBackups());
        QVERIFY(estorvo.open(QIODevice::WriteOnly));
        estorvo.close();
        // The view is built after the file is in place, where the backups folder would go.
        ConfiguracoesView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));

        QString titulo, texto;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            titulo = caixa->windowTitle();
            texto = Testes::textoDaCaixa(caixa);
            Testes::botao(caixa, QStringLiteral("OK"))->click();
        });
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("abrirBackups")), Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Abrir a pasta dos backups"));
        // The error names the folder with native separators, and nothing is opened.
        QCOMPARE(texto, QStringLiteral("Não foi possível criar a pasta dos backups:\n")
                            + QDir::toNativeSeparators(DbLocal::pastaDeBackups()));
        QVERIFY(abertas.urls().isEmpty());
    }

    // The wiring in the main window.

    void naJanelaPrincipal()
    {
        Testes::CasaTemporaria casa;
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *telas = janela.findChild<QStackedWidget *>(QStringLiteral("telas"));
        // The settings view is page 2 of the stack, and its side button has id 2 in the button
        // group, so the button id matches the page index.
        auto *config = qobject_cast<ConfiguracoesView *>(telas->widget(2));
        QVERIFY(config);
        auto *painel = janela.findChild<QWidget *>(QStringLiteral("painelLateral"));
        auto *botao = qobject_cast<QPushButton *>(Testes::botao(painel, QStringLiteral("Configurações")));
        QVERIFY(botao && botao->isCheckable());
        QCOMPARE(botao->group()->id(botao), 2);
        // Its button sits under "Histórico".
        QVERIFY(botao->y() > Testes::botao(painel, QStringLiteral("Histórico"))->y());

        // "Configurar o SPC..." on the consult screen leads here.
        auto *configurar = janela.findChild<QPushButton *>(QStringLiteral("botaoConfigurar"));
        // This button on the consult screen switches the stack to the settings page and checks its
        // side button.
        QVERIFY(configurar->isVisible());
        QTest::mouseClick(configurar, Qt::LeftButton);
        QCOMPARE(telas->currentWidget(), config);
        QVERIFY(botao->isChecked());
    }

    void spcGuardadoAtualizaATelaDeConsulta()
    {
        Testes::CasaTemporaria casa;
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *prontidao = janela.findChild<QLabel *>(QStringLiteral("prontidao"));
        // Before any configuration, the readiness label asks for the setup.
        QVERIFY(prontidao->text().contains(QStringLiteral("Falta configurar o SPC")));

        // Page 2 is the settings screen, as naJanelaPrincipal checks.
        janela.mostrarTela(2);
        auto *config = janela.findChild<ConfiguracoesView *>();
        QVERIFY(config->isVisible());
        salvarPainel(painelSpc(*config), QStringLiteral("987654"));
        // The consult screen is hidden, so only the signal can have refreshed it.
        QVERIFY(!janela.findChild<ConsultarView *>()->isVisible());
        // The readiness text now names the operator that was just saved.
        QCOMPARE(prontidao->text(),
                 QStringLiteral("<span style='color:#2f9e44'>✅ Pronto para consultar, com o operador 987654.</span>"));
        // isVisibleTo is read against the consult view, because that view itself is hidden.
        QVERIFY(!janela.findChild<QPushButton *>(QStringLiteral("botaoConfigurar"))->isVisibleTo(
            janela.findChild<ConsultarView *>()));
    }

    void previaPintaOProgramaTodo()
    {
        Testes::CasaTemporaria casa;
        // "ardosia" is stored, so the window starts with that theme's Window colour.
        CfgApp::salvarTema(QStringLiteral("ardosia"));
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        const QFont inicial = QApplication::font();
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#F0F2F4")));

        janela.mostrarTela(2);
        auto *config = janela.findChild<ConfiguracoesView *>();
        QTest::mouseClick(botaoDoForm(*config, "alterar"), Qt::LeftButton);
        escolher(comboTema(*config), QStringLiteral("grafite"));
        // The preview changes the whole application's palette at once, not only this screen's.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#1F2326")));
        escolher(comboTamanho(*config), 2);
        // The font is checked only when it has a point size; Qt gives -1 for pixel-sized fonts.
        // Size 2 adds 4 points to the starting size.
        if (inicial.pointSizeF() > 0)
            QCOMPARE(QApplication::font().pointSizeF(), inicial.pointSizeF() + 4);

        // Cancelar restores the application's palette and font, and the stored theme is still
        // "ardosia".
        QTest::mouseClick(botaoDoForm(*config, "cancelar"), Qt::LeftButton);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#F0F2F4")));
        QCOMPARE(QApplication::font().pointSizeF(), inicial.pointSizeF());
        QCOMPARE(CfgApp::tema(), QStringLiteral("ardosia"));
    }
};

QTEST_MAIN(TestConfiguracoesView)
#include "test_configuracoes_view.moc"

/*
 * Tests the window that shows a stored credit check and saves it as a PDF. Each test builds a
 * Consulta record and a canned answer, then calls mostrar, which arms a callback for the next
 * modal window before calling mostrarResultado; the callback then drives the window while it is
 * open. Nested callbacks answer the file dialog and any message box that follows it, and write
 * what they saw into locals that the test checks once mostrar returns. The saved PDFs are
 * inspected with the external pdfinfo and pdftotext tools, so both must be installed. Slots run in
 * declaration order and share one temporary home and one output folder.
 */
#include "ambiente_usuario.h"
#include "dialogo_modal.h"
#include "respostas_spc.h"
#include "spc_telas.h"
#include "urls_abertas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Testes;
namespace Rs = Testes::RespostasSpc;
using ConsultaCredito::Consulta;

namespace {

// Builds a fixed record in which only the name and the document vary; the protocol set here is
// later searched for in the PDF text.
Consulta registro(const QString &nome, const QString &documento = QString::fromLatin1(Rs::cpfComRestricoes))
{
    Consulta c;
    c.id = 12;
    c.nome = nome;
    c.documento = documento;
    c.tipo = QStringLiteral("F");
    c.produto = QStringLiteral("227");
    c.ambiente = QStringLiteral("producao");
    c.protocolo = QStringLiteral("1709660-1");
    c.restricao = true;
    c.autorizacaoData = QStringLiteral("2024-03-04");
    c.autorizacaoForma = QStringLiteral("ficha");
    c.usuario = QStringLiteral("caixa 2");
    c.consultadoEm = QStringLiteral("2024-03-05 14:09:00");
    return c;
}

// A clean answer with `n` occurrence lines in each of three sections: long enough to need more pages.
QByteArray respostaLonga(int n)
{
    // Starts from the answer with restrictions and replaces the occurrence list and the summary of
    // each of the three sections.
    QJsonObject r = Rs::resultadoPessoaComRestricoes();
    // The detail array's key is "detalhe" plus the section key, for example "detalheprotesto" for
    // "protesto".
    for (const char *chave : {"spc", "protesto", "consultaRealizada"}) {
        QJsonArray detalhes;
        for (int i = 0; i < n; ++i) {
            // Month is 1 + i % 12 and day is 1 + i % 28, so every date is valid in every month;
            // for i = 13 that gives month 2, day 14, value 113.
            detalhes.append(QJsonObject{{"dataInclusao", double(Rs::epochMs(2023, 1 + i % 12, 1 + i % 28))},
                                        {"valor", 100.0 + i},
                                        {"nomeAssociado", QStringLiteral("LOJA NUMERO %1 LTDA").arg(i + 1)},
                                        {"contrato", QStringLiteral("C-%1").arg(1000 + i)}});
        }
        QJsonObject secao = r.value(QLatin1String(chave)).toObject();
        QString detalhe = QStringLiteral("detalhe");
        detalhe += QLatin1String(chave);
        secao.insert(detalhe, detalhes);
        // The summary's total count matches the n lines added, while its total value is 0.
        secao.insert(QStringLiteral("resumo"), QJsonObject{{"quantidadeTotal", n}, {"valorTotal", 0}});
        r.insert(QLatin1String(chave), secao);
    }
    return Rs::embrulhado(r);
}

// Waits up to 30 seconds; on a timeout or a nonzero exit it returns "ERRO: " plus the error
// output, so a comparison with the expected text fails and shows why.
QString executar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("ERRO: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pattern is anchored per line, and the field name is escaped so that names with spaces work;
// a line such as "Pages:   1" gives "1", and a missing field gives an empty string.
QString campoDoPdfinfo(const QString &info, const QString &campo)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(campo)),
                                QRegularExpression::MultilineOption);
    return re.match(info).captured(1).trimmed();
}

struct Palavra {
    QString texto;
    // Built from the xMin/yMin and xMax/yMax corners of each word in the pdftotext bounding-box
    // output.
    QRectF caixa; // in points, from the page's top left
};

QList<Palavra> palavrasDoPdf(const QString &caminho)
{
    // The "-bbox" output has one word element per word; the regex takes its four coordinates and
    // its raw text, so XML entities in the text stay as written.
    const QString xml = executar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), caminho, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Palavra> palavras;
    for (auto it = re.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        palavras << Palavra{m.captured(5), QRectF(a, b)};
    }
    return palavras;
}

// What the file dialog showed when it opened.
struct PedidoDeArquivo {
    // Set for any modal window that reaches the callback, while ehDialogoDeArquivo is set only
    // when that window is a QFileDialog.
    bool apareceu = false;
    bool ehDialogoDeArquivo = false;
    QString titulo;
    QStringList filtros;
    bool salvar = false;
    QString nomeProposto;
    QString pasta;
};

// Answers the next file dialog with `caminho` (empty: cancels it).
void responderArquivo(PedidoDeArquivo *visto, const QString &caminho, std::function<void()> depois = nullptr)
{
    // The returned callback receives the modal widget; the test fills visto in it so that the
    // caller can check the dialog after mostrar returns.
    aoAbrirModal([visto, caminho, depois](QWidget *w) {
        visto->apareceu = true;
        auto *fd = qobject_cast<QFileDialog *>(w);
        // Any other modal window is closed so that its modal loop ends and the test goes on.
        if (!fd) {
            w->close();
            return;
        }
        visto->ehDialogoDeArquivo = true;
        visto->titulo = fd->windowTitle();
        visto->filtros = fd->nameFilters();
        visto->salvar = fd->acceptMode() == QFileDialog::AcceptSave;
        // The path is typed into the dialog's name field, found by object name; without it there
        // is nothing to type into, so the dialog is rejected below.
        auto *edicao = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        visto->nomeProposto = edicao ? edicao->text() : QString();
        visto->pasta = fd->directory().absolutePath();
        if (caminho.isEmpty() || !edicao) {
            fd->reject();
            return;
        }
        edicao->setText(caminho);
        // Calls accept by name as if OK had been pressed, so the dialog's own handling of the
        // typed name takes place before depois runs.
        QMetaObject::invokeMethod(fd, "accept");
        // depois runs only after accept, so a callback it arms catches the window that follows the
        // file dialog, such as the warning after a failed save.
        if (depois)
            depois();
    });
}

// The result window's pieces.
struct Janela {
    // The four widgets are looked up once; mostrar only runs the test steps when all of them were
    // found.
    QWidget *janela = nullptr;
    QTextBrowser *relatorio = nullptr;
    QAbstractButton *pdf = nullptr;
    QAbstractButton *fechar = nullptr;
    explicit Janela(QWidget *w) : janela(w)
    {
        relatorio = w->findChild<QTextBrowser *>();
        pdf = botao(w, QStringLiteral("Salvar PDF..."));
        fechar = botao(w, QStringLiteral("Fechar"));
    }
};

// Opens the result window, hands it to `passos`, then closes it (whatever happened).
void mostrar(const Consulta &c, const QByteArray &resposta, const std::function<void(Janela &)> &passos)
{
    // The callback must be armed before mostrarResultado is called, since the window opens inside
    // that call.
    aoAbrirModal([passos](QWidget *w) {
        Janela j(w);
        if (j.relatorio && j.pdf && j.fechar)
            passos(j);
        else
            qWarning("result window: a widget is missing");
        // Closes the window if the steps left it open, including when a step failed, so the call
        // to mostrarResultado returns.
        if (w->isVisible())
            w->close();
    });
    // Opens the window with no parent.
    ConsultaCreditoTelas::mostrarResultado(nullptr, c, resposta, c.nome);
}

} // namespace

class TestJanelaResultado : public QObject
{
    Q_OBJECT

    // A home of our own: the proposed folder is the user's documents folder.
    CasaTemporaria casa_;
    // Receives the PDFs written by the tests, apart from those that need a folder of their own.
    QTemporaryDir saida_;

    QString documentos() const { return casa_.home() + QStringLiteral("/Documents"); }

    // Saves through the window into `caminho`; returns what the file dialog showed.
    PedidoDeArquivo salvarPelaJanela(const QByteArray &resposta, const QString &caminho, const QString &nome)
    {
        // The file dialog answer is armed before the click, then the window is closed once the
        // save has run.
        PedidoDeArquivo visto;
        mostrar(registro(nome), resposta, [&](Janela &j) {
            responderArquivo(&visto, caminho);
            QTest::mouseClick(j.pdf, Qt::LeftButton);
            j.fechar->click();
        });
        return visto;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(casa_.valida());
        QVERIFY(saida_.isValid());
        QVERIFY(QDir().mkpath(documentos()));
        // Requires the documents folder to be the one inside the temporary home, so the folder the
        // dialog proposes can be compared.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documentos());
        ConsultaCredito::Programa p;
        p.nome = QStringLiteral("Tarvela Teste");
        p.deQuem = QStringLiteral("de quem consultou");
        // The program name and the "deQuem" text set here are checked later as the PDF's Creator
        // field and in its text.
        ConsultaCredito::configurar(p);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(), "poppler-utils is needed");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    }

    void nomeDoPdf_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        // Each expected name starts with the same prefix, then the cleaned name, then the fixed
        // date used in nomeDoPdf.
        QTest::newRow("nome simples") << "João Silva" << "Consulta SPC - João Silva - 05-03-2024.pdf";
        // Slash, colon and double quotes are dropped while spaces stay, so the three words stay
        // separated.
        QTest::newRow("barra, dois-pontos e aspas") << "ACME/BR: \"x\"" << "Consulta SPC - ACMEBR x - 05-03-2024.pdf";
        // An empty name leaves two spaces between the dashes.
        QTest::newRow("nome vazio") << "" << "Consulta SPC -  - 05-03-2024.pdf";
        QTest::newRow("todos os proibidos") << "a\\b/c:d*e?f\"g<h>i|j" << "Consulta SPC - abcdefghij - 05-03-2024.pdf";
        QTest::newRow("acentos e pontos ficam") << "Conceição Ávila & Cia. Ltda."
                                                << "Consulta SPC - Conceição Ávila & Cia. Ltda. - 05-03-2024.pdf";
    }

    void nomeDoPdf()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        // A fixed date keeps the expected names stable on any day.
        QCOMPARE(ConsultaCreditoTelas::nomeDoPdf(nome, QDate(2024, 3, 5)), esperado);
    }

    void janelaMostraORelatorio()
    {
        // Angle brackets in the name must show as text in the title and in the report, and must
        // not be read as markup.
        const Consulta c = registro(QStringLiteral("José <Zé> Pereira"));
        const QByteArray resposta = Rs::pessoaComRestricoes();
        struct {
            QString titulo, texto;
            QSize tamanho;
            bool somenteLeitura = false, pdfHabilitado = false, fechou = false;
        } v;
        // Values are copied inside the callback because the window and its widgets cannot be used
        // after mostrar returns.
        mostrar(c, resposta, [&v](Janela &j) {
            v.titulo = j.janela->windowTitle();
            v.tamanho = j.janela->size();
            v.texto = j.relatorio->toPlainText();
            v.somenteLeitura = j.relatorio->isReadOnly();
            v.pdfHabilitado = j.pdf->isEnabled();
            j.fechar->click();
            v.fechou = !j.janela->isVisible();
        });
        QTextDocument esperado;
        // The expected text goes through the same interpret, html and QTextDocument steps, so only
        // the plain text is compared.
        esperado.setHtml(ConsultaCredito::html(ConsultaCredito::interpretar(200, resposta), c, c.nome));
        QCOMPARE(v.titulo, QStringLiteral("Consulta de crédito — José <Zé> Pereira"));
        QCOMPARE(v.tamanho, QSize(760, 680));
        QCOMPARE(v.texto, esperado.toPlainText());
        QVERIFY(v.texto.contains(QStringLiteral("José <Zé> Pereira")));
        QVERIFY(v.texto.contains(QStringLiteral("COM RESTRIÇÕES")));
        QVERIFY(v.somenteLeitura);
        QVERIFY(v.pdfHabilitado);
        QVERIFY(v.fechou);
    }

    // The parent is scheduled for deletion from inside the open window; afterwards it must be gone
    // and no modal widget may remain active.
    void paiDestruidoComAJanelaAberta()
    {
        QPointer<QWidget> pai = new QWidget;
        bool apareceu = false;
        aoAbrirModal([&](QWidget *) {
            apareceu = true;
            pai->deleteLater();
        });
        const Consulta c = registro(QStringLiteral("Ana"));
        ConsultaCreditoTelas::mostrarResultado(pai, c, Rs::pessoaSemRestricao(), c.nome);
        QVERIFY(apareceu);
        QVERIFY(pai.isNull());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void respostaDanificada_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        // Each row, the empty answer, an answer with its last 40 bytes cut and an error answer,
        // must give the same message and a disabled PDF button.
        QTest::newRow("vazia") << QByteArray();
        QTest::newRow("cortada") << Rs::pessoaSemRestricao().chopped(40);
        QTest::newRow("não é JSON") << QByteArray("\x78\x9c\x01\x02 lixo");
        QTest::newRow("erro do SPC") << Rs::erro(QStringLiteral("Senha invalida"));
    }

    void respostaDanificada()
    {
        QFETCH(QByteArray, resposta);
        QString texto;
        // Starts as true so that a callback that never ran fails the check below.
        bool pdfHabilitado = true;
        mostrar(registro(QStringLiteral("Maria")), resposta, [&](Janela &j) {
            texto = j.relatorio->toPlainText();
            pdfHabilitado = j.pdf->isEnabled();
        });
        QCOMPARE(texto, QStringLiteral("Não foi possível ler a resposta guardada."));
        QVERIFY(!pdfHabilitado);
    }

    void salvarPdf()
    {
        UrlsAbertas abertas;
        // The slash in this name is dropped from the proposed file name but appears unchanged in
        // the PDF text.
        const QString nome = QStringLiteral("João da Silva/ME");
        const QString caminho = saida_.filePath(QStringLiteral("consulta.pdf"));
        const PedidoDeArquivo visto = salvarPelaJanela(Rs::pessoaComRestricoes(), caminho, nome);

        QVERIFY(visto.ehDialogoDeArquivo);
        QCOMPARE(visto.titulo, QStringLiteral("Salvar a consulta"));
        QCOMPARE(visto.filtros, QStringList{QStringLiteral("PDF (*.pdf)")});
        QVERIFY(visto.salvar);
        // The proposed name uses today's date in dd-MM-yyyy form.
        QCOMPARE(visto.nomeProposto, ConsultaCreditoTelas::nomeDoPdf(nome, QDate::currentDate()));
        QCOMPARE(visto.nomeProposto, QStringLiteral("Consulta SPC - João da SilvaME - %1.pdf")
                                         .arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
        QCOMPARE(visto.pasta, documentos());

        QFile arquivo(caminho);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QByteArray bytes = arquivo.readAll();
        // Every PDF file starts with the bytes "%PDF".
        QVERIFY(bytes.startsWith("%PDF"));
        // Exactly one URL, the written file's, was recorded.
        QCOMPARE(abertas.urls(), QList<QUrl>{QUrl::fromLocalFile(caminho)});

        const QString info = executar(QStringLiteral("pdfinfo"), {caminho});
        // The report fits on one A4 page, and the title and creator come from the report and from
        // the program set in initTestCase.
        QCOMPARE(campoDoPdfinfo(info, QStringLiteral("Pages")), QStringLiteral("1"));
        QVERIFY2(campoDoPdfinfo(info, QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")), qPrintable(info));
        QCOMPARE(campoDoPdfinfo(info, QStringLiteral("Title")), QStringLiteral("Consulta de crédito"));
        QCOMPARE(campoDoPdfinfo(info, QStringLiteral("Creator")), QStringLiteral("Tarvela Teste"));

        // Lines wrap where the page ends them: compare with white space folded.
        const QString texto = executar(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                                     caminho, QStringLiteral("-")})
                                  .simplified();
        for (const QString &trecho : {QStringLiteral("Consulta de crédito — SPC Brasil"), nome,
                                      QStringLiteral("COM RESTRIÇÕES"), QStringLiteral("1709660-1"),
                                      QStringLiteral("CASA DAS TINTAS LTDA"), QStringLiteral("de quem consultou")})
            QVERIFY2(texto.contains(trecho), qPrintable(trecho + QStringLiteral(" missing from:\n") + texto));

        const QList<Palavra> palavras = palavrasDoPdf(caminho);
        QVERIFY(!palavras.isEmpty());
        // The page's 15 mm, plus the 2 cm frame that QTextDocument::print draws inside it.
        const double margem = (15.0 + 20.0) / 25.4 * 72.0;
        // Start values that any word's coordinates replace.
        double xMin = 1e9, yMin = 1e9, xMax = 0;
        for (const Palavra &p : palavras) {
            xMin = qMin(xMin, p.caixa.left());
            yMin = qMin(yMin, p.caixa.top());
            if (p.texto != QLatin1String("1")) // the page number sits in the frame's corner
                xMax = qMax(xMax, p.caixa.right());
        }
        // Left and top must be within 1.5 points of the margin; the right edge must stay within
        // 595 - 99.2 + 0.5, about 496.3 points, 595 being the A4 width in points.
        QVERIFY2(qAbs(xMin - margem) < 1.5, qPrintable(QString::number(xMin)));
        QVERIFY2(qAbs(yMin - margem) < 1.5, qPrintable(QString::number(yMin)));
        QVERIFY2(xMax <= 595.0 - margem + 0.5, qPrintable(QString::number(xMax)));

        // The banner and the footer are sized in pixels in the report: they must still be legible on paper.
        const auto altura = [&palavras](const QString &texto) {
            for (const Palavra &p : palavras) {
                if (p.texto == texto)
                    return p.caixa.height();
            }
            return 0.0;
        };
        // At least 9 points for the banner's word and 6 points for the footer's word.
        QVERIFY2(altura(QStringLiteral("RESTRIÇÕES")) > 9.0, qPrintable(QString::number(altura("RESTRIÇÕES"))));
        QVERIFY2(altura(QStringLiteral("compartilhe.")) > 6.0, qPrintable(QString::number(altura("compartilhe."))));
    }

    void relatorioLongoOcupaDuasPaginas()
    {
        UrlsAbertas abertas;
        const QString caminho = saida_.filePath(QStringLiteral("longa.pdf"));
        // 30 lines in each of the three sections, 90 in all, push the report onto a second page.
        salvarPelaJanela(respostaLonga(30), caminho, QStringLiteral("Maria Longa"));
        const QString info = executar(QStringLiteral("pdfinfo"), {caminho});
        QCOMPARE(campoDoPdfinfo(info, QStringLiteral("Pages")), QStringLiteral("2"));
        // "-f" and "-l" set to the same number extract the text of that page only.
        const auto pagina = [&caminho](int n) {
            return executar(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                                          QString::number(n), caminho, QStringLiteral("-")});
        };
        QVERIFY(pagina(1).contains(QStringLiteral("Maria Longa")));
        // The footer text appears only on the last page, after the occurrences, and not on the
        // first.
        QVERIFY(pagina(2).contains(QStringLiteral("Não compartilhe.")));
        QVERIFY(!pagina(1).contains(QStringLiteral("Não compartilhe.")));
        // A report of two pages still leads to one opened file.
        QCOMPARE(abertas.urls().size(), 1);
    }

    void destinoQueNaoDaParaGravar()
    {
        UrlsAbertas abertas;
        // A regular file where the folder should be: not even root can write there.
        const QString comum = saida_.filePath(QStringLiteral("arquivo-comum"));
        {
            QFile f(comum);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        const QString impossivel = comum + QStringLiteral("/consulta.pdf");
        const QString bom = saida_.filePath(QStringLiteral("depois.pdf"));
        struct {
            QString titulo, texto;
            QMessageBox::Icon icone = QMessageBox::NoIcon;
            bool aberta = false;
        } aviso;
        PedidoDeArquivo primeiro, segundo;
        bool janelaContinua = false;
        mostrar(registro(QStringLiteral("Ana")), Rs::pessoaSemRestricao(), [&](Janela &j) {
            // The handler for the warning is armed through depois, after the dialog has been
            // accepted.
            responderArquivo(&primeiro, impossivel, [&aviso] {
                aoAbrirModal([&aviso](QWidget *caixa) {
                    aviso.aberta = true;
                    aviso.titulo = caixa->windowTitle();
                    aviso.texto = textoDaCaixa(caixa);
                    if (auto *mb = qobject_cast<QMessageBox *>(caixa)) {
                        aviso.icone = mb->icon();
                        mb->accept();
                    } else {
                        caixa->close();
                    }
                });
            });
            QTest::mouseClick(j.pdf, Qt::LeftButton);
            // After the failure the result window must still be open and be the active modal
            // window again.
            janelaContinua = j.janela->isVisible() && QApplication::activeModalWidget() == j.janela;
            // The button works again after a failure.
            responderArquivo(&segundo, bom);
            QTest::mouseClick(j.pdf, Qt::LeftButton);
            j.fechar->click();
        });
        QVERIFY(primeiro.ehDialogoDeArquivo);
        QVERIFY(aviso.aberta);
        QCOMPARE(aviso.titulo, QStringLiteral("Salvar a consulta"));
        QCOMPARE(aviso.icone, QMessageBox::Warning);
        QCOMPARE(aviso.texto, QStringLiteral("Não foi possível salvar a consulta no arquivo:\n%1\n\nConfira se a pasta "
                                             "existe e se dá para gravar nela (permissão e espaço livre) e tente de "
                                             "novo.")
                                  .arg(impossivel));
        QVERIFY(janelaContinua);
        // The failed attempt left no file behind.
        QVERIFY(!QFile::exists(impossivel));
        QVERIFY(segundo.ehDialogoDeArquivo);
        QVERIFY(QFile::exists(bom));
        // Only the file that was written is opened.
        QCOMPARE(abertas.urls(), QList<QUrl>{QUrl::fromLocalFile(bom)});
    }

    void cancelarNaoFazNada()
    {
        UrlsAbertas abertas;
        // Lists the documents folder first, so that the check at the end shows that cancelling
        // wrote nothing there.
        const QStringList antes = QDir(documentos()).entryList(QDir::Files);
        PedidoDeArquivo visto;
        bool outroModal = false;
        mostrar(registro(QStringLiteral("Ana")), Rs::pessoaSemRestricao(), [&](Janela &j) {
            responderArquivo(&visto, QString());
            QTest::mouseClick(j.pdf, Qt::LeftButton);
            // Gives any further modal window 100 ms to appear before the check.
            QTest::qWait(100);
            outroModal = QApplication::activeModalWidget() != j.janela;
            j.fechar->click();
        });
        QVERIFY(visto.ehDialogoDeArquivo);
        QVERIFY(!outroModal);
        QVERIFY(abertas.urls().isEmpty());
        QCOMPARE(QDir(documentos()).entryList(QDir::Files), antes);
    }

    void nomeSemExtensaoGanhaPdf()
    {
        UrlsAbertas abertas;
        const QString semExtensao = saida_.filePath(QStringLiteral("minha consulta"));
        // The name is chosen without an extension: only the ".pdf" file may exist, and that is the
        // one opened.
        salvarPelaJanela(Rs::empresa(), semExtensao, QStringLiteral("Ferragens"));
        QVERIFY(!QFile::exists(semExtensao));
        QVERIFY(QFile::exists(semExtensao + QStringLiteral(".pdf")));
        QCOMPARE(abertas.urls(), QList<QUrl>{QUrl::fromLocalFile(semExtensao + QStringLiteral(".pdf"))});
    }

    void caminhoDoPdf_data()
    {
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<QString>("esperado");
        // A ".pdf" ending is kept in any letter case; any other name gets ".pdf" appended.
        QTest::newRow("com .pdf") << "/x/consulta.pdf" << "/x/consulta.pdf";
        QTest::newRow("com .PDF") << "/x/consulta.PDF" << "/x/consulta.PDF";
        QTest::newRow("sem extensao") << "/x/minha consulta" << "/x/minha consulta.pdf";
        QTest::newRow("ponto no meio") << "/x/Sr. Silva" << "/x/Sr. Silva.pdf";
        // A trailing dot is not doubled: "Cia Ltda." becomes "Cia Ltda.pdf".
        QTest::newRow("ponto no fim") << "/x/Cia Ltda." << "/x/Cia Ltda.pdf";
        // Another extension is kept, with ".pdf" added after it.
        QTest::newRow("outra extensao") << "/x/consulta.txt" << "/x/consulta.txt.pdf";
    }
    void caminhoDoPdf()
    {
        QFETCH(QString, escolhido);
        QFETCH(QString, esperado);
        QCOMPARE(ConsultaCreditoTelas::caminhoDoPdf(escolhido), esperado);
    }

    // A name typed without ".pdf" whose PDF already exists: asked first, replaced only on "Sim".
    // Without a dot Qt's dialog asks (it adds the suffix); with one the window asks after it.
    void nomeSemPdfPerguntaAntesDeSubstituir_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("substituir");
        QTest::newRow("sem ponto, nao substitui") << "minha consulta" << false;
        QTest::newRow("sem ponto, substitui") << "minha consulta" << true;
        QTest::newRow("com ponto, nao substitui") << "Sr. Silva" << false;
        QTest::newRow("com ponto, substitui") << "Sr. Silva" << true;
    }
    void nomeSemPdfPerguntaAntesDeSubstituir()
    {
        QFETCH(QString, digitado);
        QFETCH(bool, substituir);
        UrlsAbertas abertas;
        // A fresh folder for each row, so an older row's file never gets in the way.
        QTemporaryDir pasta;
        // The existing file has the typed name plus ".pdf", the file the save would replace.
        const QString pdf = pasta.filePath(digitado + QStringLiteral(".pdf"));
        {
            QFile antigo(pdf);
            QVERIFY(antigo.open(QIODevice::WriteOnly));
            antigo.write("consulta de ontem");
        }
        int perguntas = 0;
        QString pergunta;
        mostrar(registro(QStringLiteral("Ana")), Rs::pessoaSemRestricao(), [&](Janela &j) {
            // Answers the file dialog; the inner callback is armed before accept, so it catches a
            // question asked during accept as well as one asked by the window after the dialog
            // closes.
            aoAbrirModal([&](QWidget *w) {
                auto *fd = qobject_cast<QFileDialog *>(w);
                auto *edicao = fd ? fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
                if (!edicao) {
                    w->close();
                    return;
                }
                // Whoever asks, the dialog or the window: answer it.
                aoAbrirModal([&](QWidget *caixa) {
                    ++perguntas;
                    pergunta = textoDaCaixa(caixa);
                    auto *mb = qobject_cast<QMessageBox *>(caixa);
                    // The button follows the row: Yes replaces the old file, No keeps it.
                    if (mb)
                        mb->button(substituir ? QMessageBox::Yes : QMessageBox::No)->click();
                    else
                        caixa->close();
                });
                // The typed path has no ".pdf" ending, so the save must target the existing file
                // with that ending added.
                edicao->setText(pasta.filePath(digitado));
                QMetaObject::invokeMethod(fd, "accept");
                // "Não" to the dialog's own question leaves it open for another name.
                if (fd->isVisible())
                    fd->reject();
            });
            QTest::mouseClick(j.pdf, Qt::LeftButton);
            QTest::qWait(100);
            j.fechar->click();
        });
        // Exactly one question is asked, whichever of the two asks it, and it names the ".pdf"
        // file.
        QCOMPARE(perguntas, 1);
        QVERIFY2(pergunta.contains(digitado + QStringLiteral(".pdf")), qPrintable(pergunta));
        QFile arquivo(pdf);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QByteArray conteudo = arquivo.readAll();
        // The name as typed, without the extension, is never created.
        QVERIFY(!QFile::exists(pasta.filePath(digitado)));
        // "Sim" leaves a new PDF that is then opened, while "Não" leaves the old contents and
        // opens nothing.
        if (substituir) {
            QVERIFY(conteudo.startsWith("%PDF"));
            QCOMPARE(abertas.urls(), QList<QUrl>{QUrl::fromLocalFile(pdf)});
        } else {
            QCOMPARE(conteudo, QByteArray("consulta de ontem"));
            QVERIFY(abertas.urls().isEmpty());
        }
    }

    // The offscreen desktop opens no file: the user learns where the PDF is.
    void desktopQueNaoAbreDizOndeFicou()
    {
        // This test depends on the platform failing to open files, so it checks that first.
        QVERIFY(!QDesktopServices::openUrl(QUrl::fromLocalFile(saida_.filePath(QStringLiteral("nada.pdf")))));
        const QString caminho = saida_.filePath(QStringLiteral("nao abriu.pdf"));
        struct {
            QString titulo, texto;
            QMessageBox::Icon icone = QMessageBox::NoIcon;
        } aviso;
        mostrar(registro(QStringLiteral("Ana")), Rs::pessoaSemRestricao(), [&](Janela &j) {
            PedidoDeArquivo visto;
            responderArquivo(&visto, caminho, [&aviso] {
                aoAbrirModal([&aviso](QWidget *caixa) {
                    aviso.titulo = caixa->windowTitle();
                    aviso.texto = textoDaCaixa(caixa);
                    if (auto *mb = qobject_cast<QMessageBox *>(caixa)) {
                        aviso.icone = mb->icon();
                        mb->accept();
                    } else {
                        caixa->close();
                    }
                });
            });
            QTest::mouseClick(j.pdf, Qt::LeftButton);
            j.fechar->click();
        });
        QVERIFY(QFile::exists(caminho));
        QCOMPARE(aviso.titulo, QStringLiteral("Salvar a consulta"));
        // The message is informational, not a warning, and shows the path with native separators.
        QCOMPARE(aviso.icone, QMessageBox::Information);
        QCOMPARE(aviso.texto, QStringLiteral("A consulta foi salva em:\n%1\n\nNão foi possível abrir o arquivo agora: "
                                             "abra-o pela pasta, com um leitor de PDF.")
                                  .arg(QDir::toNativeSeparators(caminho)));
    }

    void semPastaDeDocumentosPropoeACasa()
    {
        UrlsAbertas abertas;
        // Removes the documents folder so that the dialog has to propose another folder.
        QVERIFY(QDir(documentos()).removeRecursively());
        // An empty path cancels the dialog once it has been seen.
        const PedidoDeArquivo visto = salvarPelaJanela(Rs::pessoaSemRestricao(), QString(), QStringLiteral("Ana"));
        // Recreates the folder before the checks, so a failing check does not leave later tests
        // without it.
        QVERIFY(QDir().mkpath(documentos()));
        QVERIFY(visto.ehDialogoDeArquivo);
        // Without a documents folder the dialog starts in the home folder.
        QCOMPARE(visto.pasta, casa_.home());
    }

    // The disk fills up halfway: the writer keeps going silently, the file is cut short.
    void escritaInterrompidaNaoContaComoSalva()
    {
#ifndef Q_OS_UNIX
        QSKIP("the file-size limit that cuts the write short is a POSIX resource limit");
#else
        const QString caminho = saida_.filePath(QStringLiteral("cortada.pdf"));
        const QString html = ConsultaCredito::html(ConsultaCredito::interpretar(200, respostaLonga(30)),
                                                   registro(QStringLiteral("Maria")), QStringLiteral("Maria"));
        // Keeps the current limit so that it can be restored.
        rlimit antes{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &antes), 0);
        // Ignoring SIGXFSZ makes a write beyond the limit fail with an error, which the writer
        // must notice, instead of the signal ending the test process.
        auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
        rlimit pequeno = antes;
        // The file size limit is set to 4096 bytes, the soft limit only.
        pequeno.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &pequeno), 0);
        const bool gravou = ConsultaCreditoTelas::escreverPdf(caminho, html);
        // The limit and the signal handler are restored before any check, so a failing check
        // leaves the process as it was.
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinalAntes);
        QVERIFY(!gravou);
        // A write that was cut short must report failure and leave no partial file.
        QVERIFY(!QFile::exists(caminho));

        // The same report with room to spare.
        QVERIFY(ConsultaCreditoTelas::escreverPdf(caminho, html));
        // The same report written without the limit is larger than 4096 bytes, so the first write
        // was really cut short by the limit.
        QVERIFY(QFileInfo(caminho).size() > 4096);
#endif
    }
};

// Creates the application the widgets need and runs the slots in declaration order, with
// initTestCase first.
QTEST_MAIN(TestJanelaResultado)
#include "test_janela_resultado.moc"

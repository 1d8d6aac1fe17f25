// Damaged data never ends the program and is never touched: a stored answer whose length prefix
// lies, and a database file that is not SQLite, cut short or read-only.
#include "formato/resposta_guardada.h"
#include "abertura.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "historico/historico_view.h"
#include "pasta_programa.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using ConsultaCredito::Consulta;

namespace {

// Every example shares document, type, environment and time; only the name varies with i.
Consulta exemplo(int i)
{
    Consulta c;
    c.nome = QStringLiteral("Cliente %1").arg(i);
    c.documento = QStringLiteral("52998224725");
    c.tipo = QStringLiteral("F");
    c.ambiente = QStringLiteral("producao");
    c.consultadoEm = QStringLiteral("2024-03-05 14:07:00");
    return c;
}

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    // A file that cannot be opened gives an empty array, the same as an empty file, so callers
    // treat empty as failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escrever(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    // True only when every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size();
}

// A real archive of about 2 MB, closed, so that everything is in the main file.
QByteArray arquivoDeVerdade()
{
    Testes::limparDados();
    // An initialisation failure yields an empty array, which the tests reject.
    if (!DbLocal::inicializar())
        return QByteArray();
    for (int i = 0; i < 200; ++i) {
        // Random bytes do not compress: the file really grows.
        QByteArray resposta(10000, Qt::Uninitialized);
        // Seeding with i makes each answer reproducible; 10000 bytes fill 2500 quint32 words. Two
        // hundred of them put about 2,000,000 bytes into the file.
        QRandomGenerator(quint32(i)).fillRange(reinterpret_cast<quint32 *>(resposta.data()), resposta.size() / 4);
        Consultas::gravar(exemplo(i), resposta);
    }
    Testes::fecharBanco();
    return conteudo(DbLocal::caminhoDb());
}

// Makes the file read-only for this process. Root ignores the permission bits, so it gets the
// immutable flag instead; false when neither can be had here.
bool protegerContraGravacao(const QString &caminho, bool proteger)
{
#ifdef Q_OS_LINUX
    const QByteArray nome = QFile::encodeName(caminho);
    // Without root, mode 0444 or 0644 is enough. Root needs the immutable flag, read and set
    // through ioctl on a read-only descriptor.
    if (geteuid() != 0)
        return ::chmod(nome.constData(), proteger ? 0444 : 0644) == 0;
    const int fd = ::open(nome.constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int bandeiras = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &bandeiras) == 0;
    if (ok) {
        bandeiras = proteger ? (bandeiras | FS_IMMUTABLE_FL) : (bandeiras & ~FS_IMMUTABLE_FL);
        // Fails on file systems that do not support the flag, which makes the test skip.
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &bandeiras) == 0;
    }
    ::close(fd);
    return ok;
#else
    // Elsewhere only the owner's write permission is toggled.
    return QFile::setPermissions(caminho, proteger ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner);
#endif
}

// Counts main windows shown and closes them at once, so that a start-up that should have stopped
// cannot hang in the event loop.
class JanelaPrincipalFechada : public QObject
{
public:
    // Installed on the application, the filter sees show events from every object; it is removed
    // in the destructor so it never outlives the test.
    JanelaPrincipalFechada() { qApp->installEventFilter(this); }
    ~JanelaPrincipalFechada() override { qApp->removeEventFilter(this); }
    int mostradas = 0;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && qobject_cast<QMainWindow *>(objeto)) {
            ++mostradas;
            QPointer<QWidget> janela(static_cast<QWidget *>(objeto));
            // The close waits for the event loop instead of happening during the show event.
            // QPointer turns it into a no-op if the window is already destroyed.
            QTimer::singleShot(0, qApp, [janela] {
                if (janela)
                    janela->close();
            });
        }
        // Returning false lets every event continue normally.
        return false;
    }
};

} // namespace

class TestDadosDanificados : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The database is not initialised here, because the start-up test writes its own file before
    // anything opens it.
    void init() { Testes::limparDados(); }
    void cleanupTestCase() { Testes::limparDados(); }

    // Through the history, as the user meets it: the window says the answer cannot be read.
    void respostaGuardadaDanificada_data()
    {
        QTest::addColumn<quint32>("declarado");
        QTest::newRow("4 GB") << 0xffffffffu;
        QTest::newRow("acima do limite") << quint32(RespostaGuardada::kMaior + 1);
        QTest::newRow("um bit a mais") << 0x80000000u;
    }
    void respostaGuardadaDanificada()
    {
        QFETCH(quint32, declarado);
        QVERIFY(DbLocal::inicializar());
        const qint64 id = Consultas::gravar(exemplo(1), QByteArray(R"({"resultado":{"protocolo":{"numero":5,"digito":1}}})"));
        QVERIFY(id > 0);
        // The real answer behind a damaged prefix: only the four length bytes changed.
        QByteArray guardada = qCompress(QByteArray(R"({"resultado":{"protocolo":{"numero":5,"digito":1}}})"), 9);
        // qCompress starts with a 32-bit big-endian uncompressed length; only those four bytes are
        // overwritten, leaving the compressed body intact.
        qToBigEndian(declarado, guardada.data());
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE consultas SET resposta_gz_b64 = ? WHERE id = ?"));
        // Stored as base64 text, the form the column holds.
        q.addBindValue(QString::fromLatin1(guardada.toBase64()));
        q.addBindValue(id);
        QVERIFY(q.exec());

        HistoricoView tela;
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        auto *tabela = tela.findChild<QTableView *>(QStringLiteral("tabela"));
        QVERIFY(tabela);
        // The table may fill after the window shows, so the check retries until one row appears.
        QTRY_VERIFY(tabela->model() && tabela->model()->rowCount() == 1);
        tabela->selectRow(0);
        QString texto;
        bool pdfHabilitado = true;
        // The report opens modally, so its text and PDF button state must be read inside the
        // handler, which then closes it so the click returns.
        Testes::aoAbrirModal([&](QWidget *janela) {
            texto = janela->findChild<QTextBrowser *>(QStringLiteral("relatorio"))->toPlainText();
            pdfHabilitado = janela->findChild<QPushButton *>(QStringLiteral("salvarPdf"))->isEnabled();
            janela->close();
        });
        QTest::mouseClick(tela.findChild<QPushButton *>(QStringLiteral("abrir")), Qt::LeftButton);
        QCOMPARE(texto, QStringLiteral("Não foi possível ler a resposta guardada."));
        QVERIFY(!pdfHabilitado);
    }

    // The check that refuses a read-only file writes nothing into a healthy one.
    void aberturaNaoMexeNumBancoSaudavel()
    {
        // arquivoDeVerdade leaves the database closed, so this inicializar opens the file itself;
        // the byte comparison after closing catches any write, a version update included.
        const QByteArray antes = arquivoDeVerdade();
        QVERIFY(!antes.isEmpty());
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
        QCOMPARE(DbLocal::versaoBanco(), 1);
        Testes::fecharBanco();
        QVERIFY(conteudo(DbLocal::caminhoDb()) == antes);
    }

    // The start-up box, exit code 1, no window, and the file exactly as it was.
    void bancoDanificadoNaAbertura_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("nao e sqlite") << "nao e sqlite";
        QTest::newRow("so o comeco do cabecalho") << "cabecalho cortado";
        QTest::newRow("cortado no meio") << "cortado no meio";
        QTest::newRow("ultima pagina faltando") << "ultima pagina faltando";
        QTest::newRow("so leitura") << "so leitura";
    }
    void bancoDanificadoNaAbertura()
    {
        QFETCH(QString, caso);
        const QString caminho = DbLocal::caminhoDb();
        QByteArray antes;
        if (caso == QLatin1String("nao e sqlite")) {
            // 400 copies of a 21-byte line give 8400 bytes of plain text.
            antes = QByteArray("Planilha de clientes\n").repeated(400);
        } else {
            const QByteArray inteiro = arquivoDeVerdade();
            // Over 1 MB, so the middle and end cuts fall inside real data.
            QVERIFY(inteiro.size() > 1024 * 1024);
            if (caso == QLatin1String("cabecalho cortado"))
                antes = inteiro.left(50);
            else if (caso == QLatin1String("cortado no meio"))
                antes = inteiro.left(inteiro.size() / 2);
            else if (caso == QLatin1String("ultima pagina faltando"))
                antes = inteiro.left(inteiro.size() - 4096);
            else
                antes = inteiro;
        }
        QVERIFY(escrever(caminho, antes));
        const bool soLeitura = caso == QLatin1String("so leitura");
        if (soLeitura && !protegerContraGravacao(caminho, true))
            QSKIP("este sistema de arquivos não deixa proteger um arquivo contra gravação do root");

        QString titulo, texto;
        int botoes = 0;
        // The error box is modal; the handler records its title, text and button count, then
        // presses OK so start-up can return.
        Testes::aoAbrirModal([&](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            QVERIFY(caixa);
            titulo = caixa->windowTitle();
            texto = Testes::textoDaCaixa(caixa);
            botoes = int(caixa->buttons().size());
            caixa->button(QMessageBox::Ok)->click();
        });
        JanelaPrincipalFechada janelas;
        const int codigo = Abertura::executar(*qApp);
        // Write permission is restored before any check, since a failing QCOMPARE returns at once
        // and would leave the file protected.
        Testes::fecharBanco();
        if (soLeitura)
            QVERIFY(protegerContraGravacao(caminho, false));

        QCOMPARE(codigo, 1);
        QCOMPARE(titulo, QStringLiteral("Tarvela"));
        QCOMPARE(botoes, 1);
        QVERIFY2(texto.startsWith(QStringLiteral("Não foi possível abrir o banco de dados:\n\n")), qPrintable(texto));
        // The prefix is 42 characters, so more than 45 means at least four characters of detail
        // after it.
        QVERIFY2(texto.size() > 45, qPrintable(texto));
        if (soLeitura)
            QVERIFY2(texto.contains(QStringLiteral("não aceita gravação")), qPrintable(texto));
        QCOMPARE(janelas.mostradas, 0);
        const QByteArray depois = conteudo(caminho);
        // Equal size and SHA-256 show the file was not touched.
        QCOMPARE(depois.size(), antes.size());
        QVERIFY(QCryptographicHash::hash(depois, QCryptographicHash::Sha256)
                == QCryptographicHash::hash(antes, QCryptographicHash::Sha256));
    }
};

QTEST_MAIN(TestDadosDanificados)
#include "test_dados_danificados.moc"

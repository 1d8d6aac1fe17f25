// Secrets never land where they should not. The bureau's web-service password: after a full
// consultation through the fake bureau it is in none of the database file, its WAL, the daily
// backup, the log output or a saved PDF; then this process's own memory is scanned for it: the
// library wipes its own copies, and whatever copy remains is reported with the bytes around it, so
// it can be told whose it is. The maker's-service token: only in its settings row, never in a log.
// The local password: only its hash is stored.
//
// The fake bureau runs in a child process (this same program), so that its copies of the request
// are not in the memory scanned. The password itself never sits whole in this program's data: it
// is kept scrambled and typed key by key.
#include "cadastro/api_http.h"
#include "cadastro/ativacao.h"
#include "login/auth_sistema.h"
#include "bureau_falso.h"
#include "cadastro_no_servico.h"
#include "cofre_de_teste.h"
#include "base/cfg_app.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "memoria_processo.h"
#include "pasta_programa.h"
#include "respostas_spc.h"
#include "spc_origens.h"
#include "spc_telas.h"
#include "tela_consulta.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <zlib.h>

using namespace Testes;
namespace Rs = Testes::RespostasSpc;

namespace {

// "Kx9#segredo-WS-2024" XOR 0x5A.
const unsigned char kEmbaralhada[] = {0x11, 0x22, 0x63, 0x79, 0x29, 0x3f, 0x3d, 0x28, 0x3f, 0x3e,
                                      0x35, 0x77, 0x0d, 0x09, 0x77, 0x68, 0x6a, 0x68, 0x6e};
constexpr char kOperador[] = "OPER01";

QChar letraDaSenha(int i)
{
    return QLatin1Char(char(kEmbaralhada[i] ^ 0x5a));
}

QByteArray senha()
{
    // Straight into the array's own bytes: a vectorised loop would first decode into a stack temporary.
    QByteArray s(qsizetype(sizeof kEmbaralhada), Qt::Uninitialized);
    volatile char *p = s.data();
    for (size_t i = 0; i < sizeof kEmbaralhada; ++i)
        p[i] = char(kEmbaralhada[i] ^ 0x5a);
    return s;
}

// Every form the password takes on its way: as typed (UTF-8), in a QString (UTF-16), and inside the
// Authorization header (Base64 of "operador:senha"). Built only when a scan needs them.
// Each form is written byte by byte through a volatile pointer, never through memcpy or a vectorised
// loop: bytes that pass through vector registers end up saved on the stack by the dynamic loader,
// and the scan would find the test's own copy there.
QByteArray formaPorBytes(qsizetype tamanho, const std::function<char(qsizetype)> &byte)
{
    QByteArray forma(tamanho, Qt::Uninitialized);
    volatile char *p = forma.data();
    for (qsizetype i = 0; i < tamanho; ++i)
        p[i] = byte(i);
    return forma;
}

char base64De(const std::function<uchar(qsizetype)> &byte, qsizetype n, qsizetype i)
{
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const qsizetype grupo = i / 4 * 3;
    const int quarto = int(i % 4);
    if (grupo + quarto - 1 >= n && quarto >= 2)
        return '=';
    const uint bits = uint(byte(grupo)) << 16 | uint(grupo + 1 < n ? byte(grupo + 1) : 0) << 8
                      | uint(grupo + 2 < n ? byte(grupo + 2) : 0);
    return alfabeto[(bits >> (18 - 6 * quarto)) & 0x3f];
}

QList<QByteArray> formasDaSenha()
{
    const qsizetype n = qsizetype(sizeof kEmbaralhada);
    const qsizetype op = qsizetype(sizeof kOperador - 1);
    auto letra = [](qsizetype i) { return uchar(kEmbaralhada[i] ^ 0x5a); };
    auto credencial = [&](qsizetype i) { return i < op ? uchar(kOperador[i]) : i == op ? uchar(':') : letra(i - op - 1); };
    const qsizetype nc = op + 1 + n;
    return {formaPorBytes(n, [&](qsizetype i) { return char(letra(i)); }),
            formaPorBytes(2 * n, [&](qsizetype i) { return i % 2 ? '\0' : char(letra(i / 2)); }),
            formaPorBytes(nc, [&](qsizetype i) { return char(credencial(i)); }),
            formaPorBytes((nc + 2) / 3 * 4, [&](qsizetype i) { return base64De(credencial, nc, i); }),
            formaPorBytes((n + 2) / 3 * 4, [&](qsizetype i) { return base64De(letra, n, i); })};
}
// The forms are the test's own copies: wiped once used, or a later scan finds them in freed memory
// (which AddressSanitizer keeps aside instead of handing out again).
void apagarFormas(QList<QByteArray> &formas)
{
    for (QByteArray &forma : formas)
        apagarSegredo(forma);
}

const char *const kNomesDasFormas[] = {"a senha (UTF-8)", "a senha (UTF-16)", "operador:senha",
                                       "operador:senha em Base64 (cabeçalho Authorization)", "a senha em Base64"};

QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The PDF's compressed streams, inflated, so that text inside them is looked at too.
QByteArray fluxosDoPdf(const QByteArray &pdf)
{
    QByteArray saida;
    qsizetype de = 0;
    while ((de = pdf.indexOf("stream", de)) >= 0) {
        qsizetype inicio = de + 6;
        if (pdf.mid(inicio, 2) == "\r\n")
            inicio += 2;
        else if (pdf.mid(inicio, 1) == "\n")
            inicio += 1;
        const qsizetype fim = pdf.indexOf("endstream", inicio);
        if (fim < 0)
            break;
        const QByteArray dados = pdf.mid(inicio, fim - inicio);
        z_stream z{};
        if (inflateInit(&z) == Z_OK) {
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
            z.avail_in = uInt(dados.size());
            char bloco[65536];
            int rc = Z_OK;
            do {
                z.next_out = reinterpret_cast<Bytef *>(bloco);
                z.avail_out = sizeof bloco;
                rc = inflate(&z, Z_NO_FLUSH);
                saida.append(bloco, qsizetype(sizeof bloco - z.avail_out));
            } while (rc == Z_OK);
            inflateEnd(&z);
        }
        de = fim + 9;
    }
    return saida;
}

// Which of the forms `conteudo` holds, by name.
QStringList formasEm(const QByteArray &conteudo)
{
    QStringList achadas;
    QList<QByteArray> formas = formasDaSenha();
    for (int i = 0; i < formas.size(); ++i) {
        if (conteudo.contains(formas.at(i)))
            achadas << QString::fromUtf8(kNomesDasFormas[i]);
    }
    apagarFormas(formas);
    return achadas;
}

// Whose copy a hit is, told by the bytes around it.
QString deQuem(const AchadoNaMemoria &a)
{
    if (a.antes.endsWith("\r\nAuthorization: Basic ") || a.antes.endsWith("\nAuthorization: Basic "))
        return QStringLiteral("do Qt: o pedido HTTP montado em texto para o socket");
    if (a.antes.endsWith("Basic "))
        return QStringLiteral("do Qt: o valor do cabeçalho guardado no pedido de rede");
    if (a.agulha == 1)
        return QStringLiteral("um QString: o texto do campo de senha ou de uma tecla");
    return QStringLiteral("não identificada");
}

// The child: a fake bureau that answers like the training environment and reports, for each request,
// only a hash of the Authorization header it got.
int bureauFilho(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BureauFalso bureau;
    bureau.tratarTodos(&Rs::respostaDeTreinamento);
    QObject::connect(&bureau, &ServidorFalso::pedidoRecebido, [](const PedidoRecebido &p) {
        std::printf("autorizacao %s\n",
                    QCryptographicHash::hash(p.cabecalho("Authorization"), QCryptographicHash::Sha256).toHex().constData());
        std::fflush(stdout);
    });
    if (!bureau.iniciar())
        return 3;
    std::printf("porta %d\n", int(bureau.porta()));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestSegredos : public QObject
{
    Q_OBJECT

    QProcess bureau_;
    QStringList log_;
    QTemporaryDir saida_;

    static TestSegredos *atual_;
    static QtMessageHandler anterior_;
    static void guardar(QtMsgType, const QMessageLogContext &, const QString &texto) { atual_->log_ << texto; }
    // The test's own report goes past the captured log, to the test's output.
    static void relatar(const QString &texto) { anterior_(QtInfoMsg, QMessageLogContext(), texto); }

    // The next line the child printed.
    QByteArray linhaDoBureau()
    {
        while (!bureau_.canReadLine()) {
            if (!bureau_.waitForReadyRead(10000))
                return QByteArray();
        }
        return bureau_.readLine().trimmed();
    }

    static void relatarVarredura(const QString &quando, const VarreduraDeMemoria &v)
    {
        int porForma[5] = {0, 0, 0, 0, 0};
        for (const AchadoNaMemoria &a : v.achados) {
            if (a.agulha < 5)
                ++porForma[a.agulha];
        }
        QString resumo = QStringLiteral("memória, %1: %2 bytes lidos em %3 regiões (%4 reservas grandes puladas); achados:")
                             .arg(quando).arg(v.bytesLidos).arg(v.regioesLidas).arg(v.regioesPuladas);
        for (int i = 0; i < 5; ++i)
            resumo += QStringLiteral(" %1 × %2;").arg(porForma[i]).arg(QString::fromUtf8(kNomesDasFormas[i]));
        relatar(resumo);
        for (const AchadoNaMemoria &a : v.achados) {
            if (a.agulha < 5)
                relatar(QStringLiteral("  %1, %2: %3").arg(QString::fromUtf8(kNomesDasFormas[a.agulha]), deQuem(a), descrever(a)));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        QVERIFY(saida_.isValid());
        bureau_.setProgram(QCoreApplication::applicationFilePath());
        bureau_.setArguments({QStringLiteral("--bureau")});
        bureau_.start();
        QVERIFY(bureau_.waitForStarted());
        const QByteArray porta = linhaDoBureau();
        QVERIFY2(porta.startsWith("porta "), porta.constData());
        const QUrl origem(QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(porta.mid(6))));
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(origem, origem));
        atual_ = this;
        anterior_ = qInstallMessageHandler(&TestSegredos::guardar);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(anterior_);
        bureau_.kill();
        bureau_.waitForFinished();
        ConsultaCredito::usarOrigensReais();
        Testes::limparDados();
    }

    // Straight after consultar returns, before the event loop reuses freed memory: the caller's
    // bytes and the library's own buffers must be wiped by then.
    void senhaLogoAposConsultar()
    {
        ConsultaCredito::Config config;
        config.operador = QString::fromLatin1(kOperador);
        config.produtoPf = QStringLiteral("227");
        config.ambiente = QStringLiteral("treinamento");
        QNetworkAccessManager rede;
        QList<QByteArray> formas = formasDaSenha();
        QByteArray s = senha();
        bool respondeu = false;
        ConsultaCredito::consultar(&rede, config, QStringLiteral("F"), QString::fromLatin1(Rs::cpfSemRestricao), s,
                                   [&](const ConsultaCredito::Resultado &, const QByteArray &) { respondeu = true; });
        const VarreduraDeMemoria v = varrerMemoria(formas);
        apagarFormas(formas);
        QVERIFY(s.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return respondeu; }, 15000));
        linhaDoBureau();
        if (!v.possivel)
            QSKIP("/proc/self/mem não pode ser lido aqui");
        relatarVarredura(QStringLiteral("logo após consultar"), v);
        for (const AchadoNaMemoria &a : v.achados)
            QVERIFY2(a.agulha != 0 && a.agulha != 2, qPrintable(descrever(a)));
    }

    void senhaDoBureau()
    {
        ConsultaCredito::Config config;
        config.operador = QString::fromLatin1(kOperador);
        config.produtoPf = QStringLiteral("227");
        config.produtoPj = QStringLiteral("243");
        config.ambiente = QStringLiteral("treinamento");
        bool fechou = false;
        QString campoDepois = QStringLiteral("(não lido)");
        auto gravar = [](const ConsultaCredito::Consulta &c, const QByteArray &r, QString *e) {
            return Consultas::gravar(c, r, e);
        };
        const qint64 id = rodarConsulta(config, {QStringLiteral("Maria"), Rs::cpfComRestricoes, "F"}, {}, gravar,
                                        [&](TelaConsulta &t) {
            t.marcar();
            // Key by key, straight from the scrambled bytes: the test never holds the whole password.
            for (int i = 0; i < int(sizeof kEmbaralhada); ++i)
                QTest::sendKeyEvent(QTest::Click, t.senha, Qt::Key_unknown, QString(letraDaSenha(i)), Qt::NoModifier);
            t.clicarConsultar();
            campoDepois = t.senha->text();
            fechou = QTest::qWaitFor([&t] { return !t.dialogo->isVisible(); }, 15000);
        });
        QVERIFY(fechou);
        QVERIFY(id > 0);
        QCOMPARE(campoDepois, QString());

        // This process's memory, right after consultar returned and the field was cleared. A marker
        // kept on purpose in the heap shows that the scan reads where such copies would lie.
        QList<QByteArray> formas = formasDaSenha();
        formas << QByteArrayLiteral("TESTEMUNHA-") + QByteArray::number(QCoreApplication::applicationPid());
        const QByteArray testemunha(formas.last().constData(), formas.last().size());
        const VarreduraDeMemoria v = varrerMemoria(formas);
        apagarFormas(formas);
        if (!v.possivel)
            QSKIP("/proc/self/mem não pode ser lido aqui");
        int porForma[6] = {0, 0, 0, 0, 0, 0};
        bool testemunhaAchada = false;
        for (const AchadoNaMemoria &a : v.achados) {
            ++porForma[a.agulha];
            testemunhaAchada = testemunhaAchada || a.endereco == quintptr(testemunha.constData());
        }
        QVERIFY(testemunhaAchada);
        QCOMPARE(porForma[5], 1);
        relatarVarredura(QStringLiteral("depois da consulta inteira, campo limpo"), v);
        QVERIFY(v.bytesLidos > 1024 * 1024);
        // The bytes the library was handed, and the credential it built from them, are wiped: no
        // copy of the password as bytes, nor of "operador:senha", is left anywhere.
        QCOMPARE(porForma[0], 0);
        QCOMPARE(porForma[2], 0);

        // The bureau really got this password (checked after the scan, which must not see this check's bytes).
        {
            QList<QByteArray> formas = formasDaSenha();
            const QByteArray base64 = formas.at(3);
            const QByteArray prefixo("Basic ");
            QByteArray cabecalho = formaPorBytes(prefixo.size() + base64.size(), [&](qsizetype i) {
                return i < prefixo.size() ? prefixo.at(i) : base64.at(i - prefixo.size());
            });
            const QByteArray hash = QCryptographicHash::hash(cabecalho, QCryptographicHash::Sha256).toHex();
            apagarSegredo(cabecalho);
            apagarFormas(formas);
            QCOMPARE(linhaDoBureau(), QByteArray("autorizacao " + hash));
        }

        // Nothing of it in the files the program writes.
        QString erro;
        const QString wal = DbLocal::caminhoDb() + QStringLiteral("-wal");
        QVERIFY(QFile::exists(wal));
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));
        QByteArray resposta;
        const ConsultaCredito::Consulta gravada = Consultas::carregar(id, &resposta);
        QVERIFY(!resposta.isEmpty());
        const QString pdf = saida_.filePath(QStringLiteral("consulta.pdf"));
        QVERIFY(ConsultaCreditoTelas::escreverPdf(
            pdf, ConsultaCredito::html(ConsultaCredito::interpretar(200, resposta), gravada, gravada.nome)));
        const QByteArray bytesDoPdf = ler(pdf);
        QVERIFY(bytesDoPdf.startsWith("%PDF"));
        const QByteArray textoDoPdf = fluxosDoPdf(bytesDoPdf);
        QVERIFY2(textoDoPdf.size() > bytesDoPdf.size() / 4, "the PDF's streams were not inflated");

        QList<QPair<QString, QByteArray>> lugares{
            {QStringLiteral("banco"), ler(DbLocal::caminhoDb())},
            {QStringLiteral("WAL"), ler(wal)},
            {QStringLiteral("PDF"), bytesDoPdf + textoDoPdf},
            {QStringLiteral("log"), log_.join(QLatin1Char('\n')).toUtf8()},
        };
        const QStringList backups = QDir(DbLocal::pastaDeBackups()).entryList({QStringLiteral("*.db")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        lugares.append({QStringLiteral("backup"), ler(QDir(DbLocal::pastaDeBackups()).filePath(backups.first()))});
        qint64 total = 0;
        for (const auto &lugar : std::as_const(lugares)) {
            QVERIFY2(!lugar.second.isEmpty() || lugar.first == QLatin1String("log"), qPrintable(lugar.first));
            total += lugar.second.size();
            QVERIFY2(formasEm(lugar.second).isEmpty(),
                     qPrintable(lugar.first + QStringLiteral(": ") + formasEm(lugar.second).join(QStringLiteral(", "))));
        }
        // The answer really is in them: the scan looked at the right files.
        QVERIFY(ler(DbLocal::caminhoDb()).size() + ler(wal).size() > 0);
        relatar(QStringLiteral("arquivos: %1 bytes (banco, WAL, backup, PDF com os fluxos abertos, log), nenhum achado")
                    .arg(total));
    }

    // The maker's-service token lives in the credential store: no row, file, backup or log line has it.
    void tokenDoServico()
    {
        Testes::CofreDeTeste cofre;
        ComServico servico;
        QVERIFY(servico.pronto());
        QVERIFY(cadastrar());
        const QString token = ApiHttp::tokenApi();
        QVERIFY(token.size() >= 16);
        QCOMPARE(cofre.segredo(QStringLiteral("token_api")), token);
        // The token travels with the e-mail status and the profile update too.
        int respostas = 0;
        Ativacao::consultarEmail(&servico.rede, [&](bool) { ++respostas; });
        Ativacao::enviarCadastro(&servico.rede, cadastroDeTeste, [&](bool, const QString &) { ++respostas; });
        QVERIFY(QTest::qWaitFor([&] { return respostas == 2; }, 10000));
        QCOMPARE(servico.servico.ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        QString erro;
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));

        QVERIFY2(!log_.join(QLatin1Char('\n')).contains(token), "the token reached the log");
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM cfg_app WHERE instr(valor, :t) > 0)"
                                 " + (SELECT COUNT(*) FROM credito_config WHERE instr(operador || produto_pf || produto_pj, :t) > 0)"
                                 " + (SELECT COUNT(*) FROM consultas WHERE instr(nome || documento || protocolo || usuario"
                                 " || resposta_gz_b64, :t) > 0)"));
        q.bindValue(QStringLiteral(":t"), token);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 0);

        const QByteArray bytes = token.toUtf8();
        const QString backup = QDir(DbLocal::pastaDeBackups()).filePath(
            QDir(DbLocal::pastaDeBackups()).entryList({QStringLiteral("*.db")}, QDir::Files).value(0));
        const QByteArray banco = ler(DbLocal::caminhoDb());
        const QByteArray wal = ler(DbLocal::caminhoDb() + QStringLiteral("-wal"));
        const QByteArray copia = ler(backup);
        QVERIFY(!banco.isEmpty() || !wal.isEmpty());
        QVERIFY(!copia.isEmpty());
        QCOMPARE(banco.count(bytes) + wal.count(bytes) + copia.count(bytes), 0);
        relatar(QStringLiteral("token do serviço: %1 bytes (banco, WAL, backup) e o log, nenhum achado")
                    .arg(banco.size() + wal.size() + copia.size()));
    }

    // The local login keeps only a PBKDF2 hash: the password itself is in no file and no log line.
    void senhaLocal()
    {
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        // Typed as the screens hand it over (a QString); built from pieces, so it never sits whole in
        // the program's data.
        const QString senhaLocal = QStringLiteral("Cx7-") + QStringLiteral("balcao") + QStringLiteral("#2026");
        QString erro;
        QVERIFY2(AuthSistema::definirCredenciais(QStringLiteral("caixa"), senhaLocal, &erro), qPrintable(erro));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("Caixa"), senhaLocal));
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("caixa"), senhaLocal + QStringLiteral("x")));
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));

        const QByteArray utf8 = senhaLocal.toUtf8();
        QByteArray utf16;
        for (const QChar c : senhaLocal)
            utf16 += QByteArray(1, char(c.unicode())) + '\0';
        const QString backup = QDir(DbLocal::pastaDeBackups()).filePath(
            QDir(DbLocal::pastaDeBackups()).entryList({QStringLiteral("*.db")}, QDir::Files).value(0));
        const QList<QPair<QString, QByteArray>> lugares{
            {QStringLiteral("banco"), ler(DbLocal::caminhoDb())},
            {QStringLiteral("WAL"), ler(DbLocal::caminhoDb() + QStringLiteral("-wal"))},
            {QStringLiteral("backup"), ler(backup)},
            {QStringLiteral("log"), log_.join(QLatin1Char('\n')).toUtf8()},
        };
        for (const auto &lugar : lugares) {
            QVERIFY2(!lugar.second.contains(utf8) && !lugar.second.contains(utf16), qPrintable(lugar.first));
            QVERIFY2(!lugar.second.toLower().contains(utf8.toLower()), qPrintable(lugar.first));
        }
        // What is stored is the hash, and it is in the files the check looked at.
        const QByteArray hash = CfgApp::valor(QStringLiteral("acesso_senha_hash")).toUtf8();
        QVERIFY(hash.startsWith("pbkdf2-sha256$210000$"));
        QVERIFY(ler(DbLocal::caminhoDb()).contains(hash) || ler(DbLocal::caminhoDb() + QStringLiteral("-wal")).contains(hash));
        QVERIFY(ler(backup).contains(hash));
        relatar(QStringLiteral("senha local: só o hash PBKDF2 no banco, no WAL e no backup; a senha em nenhum (%1 bytes) "
                               "nem no log")
                    .arg(lugares.at(0).second.size() + lugares.at(1).second.size() + lugares.at(2).second.size()));
    }
};

TestSegredos *TestSegredos::atual_ = nullptr;
QtMessageHandler TestSegredos::anterior_ = nullptr;

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--bureau") == 0)
        return bureauFilho(argc, argv);
    QApplication app(argc, argv);
    TestSegredos teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "test_segredos.moc"

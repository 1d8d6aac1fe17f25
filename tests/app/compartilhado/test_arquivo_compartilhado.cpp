/*
 * Tests a shared archive of credit consultations kept on a PostgreSQL server, written and read by
 * two counters at once. One counter is this test process. The other is this same executable
 * started again with arguments that Testes::ehOutroBalcao recognises: it has its own program
 * folder, runs one command in balcao() and prints key=value lines that campo and campos parse.
 * Before every slot, init() clears the data, reopens the local database and makes a fresh test
 * credential store. After every slot, cleanup() turns the archive off, so no connection carries
 * into the next slot.
 */
#include "formato/resposta_guardada.h"
#include "compartilhado/arquivo_compartilhado.h"
#include "arquivo_de_teste.h"
#include "cofre_de_teste.h"
#include "arquivo/consultas.h"
#include "consultas_de_teste.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "compartilhado/envio_arquivo.h"
#include "sincronia/envio_historico_dialog.h"
#include "compartilhado/fila_de_envio.h"
#include "historico/historico_view.h"
#include "mainwindow.h"
#include "outro_balcao.h"
#include "pasta_programa.h"
#include "sincronia/senha_arquivo_dialog.h"
#include "servidor_postgres.h"
#include "sincronia/sincronia_arquivo.h"
#include "temporizador.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTcpServer>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

using ArquivoConfiguracao::Configuracao;

namespace {

// A raw answer no text path would keep intact: zeros, bytes that are not UTF-8, the number of the consultation.
QByteArray resposta(int i)
{
    QByteArray r("{\"consulta\":");
    r += QByteArray::number(i);
    // The explicit length of 9 is needed because the literal holds a NUL. Without it the
    // constructor would stop at that NUL and drop the following bytes. For example, resposta(7) is
    // {"consulta":7} followed by those 9 bytes.
    r += QByteArray("}\x00\xff\xfe\x80 fim", 9);
    return r;
}

// The document is 52998224700 + i, zero-padded to 11 digits, so i = 8 gives "52998224708", which
// is the value expected in consultaDeUmBalcaoNoOutro. The minute is i % 60 as two digits, and the
// last argument is true for even i. When no name is given, the default name is the one the server
// queries later look up with WHERE nome = ....
ConsultaCredito::Consulta consulta(int i, const QString &nome = QString())
{
    // Valid-looking documents are not needed here: the archive stores what it is given.
    return Testes::consultaDeTeste(nome.isEmpty() ? QStringLiteral("Cliente %1 Conceição").arg(i) : nome,
                                   QStringLiteral("%1").arg(52998224700LL + i, 11, 10, QLatin1Char('0')),
                                   QStringLiteral("2024-03-05 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')), i % 2 == 0);
}

// What a second counter prints, as key=value lines.
QString campo(const QString &saida, const QString &chave)
{
    // The '=' is part of the prefix, so asking for "id" never matches a line such as "idade=5".
    // Only the first matching line counts: for "id=42\nid=9" the result is "42".
    for (const QString &linha : saida.split(QLatin1Char('\n'))) {
        if (linha.startsWith(chave + QLatin1Char('=')))
            return linha.mid(chave.size() + 1);
    }
    // If no line carries the key, an empty QString is returned, so a later toInt() or toLongLong()
    // on it gives 0.
    return QString();
}

// Unlike campo, this keeps every match in the order printed, so it can check the lines of the
// "historico" command in sequence.
QStringList campos(const QString &saida, const QString &chave)
{
    QStringList r;
    for (const QString &linha : saida.split(QLatin1Char('\n'))) {
        if (linha.startsWith(chave + QLatin1Char('=')))
            r << linha.mid(chave.size() + 1);
    }
    return r;
}

// The second counter's side: one command per run, in its own program folder (its own local file).
int balcao(const QStringList &argumentos)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Brivel"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvela"));
    QTextStream saida(stdout);
    QString erro;
    // Exit code 2 means the local database could not be opened and 3 means the archive connection
    // failed. In both cases the reason is printed on an "erro=" line, which the tests show through
    // s.texto.
    if (!DbLocal::inicializar(&erro)) {
        saida << "erro=" << erro << Qt::endl;
        return 2;
    }
    // The archive settings and the password come from the environment that the test built with
    // Testes::ambienteDoOutroBalcao.
    const Testes::ArquivoDeTeste a = Testes::arquivoDoAmbiente();
    Testes::CofreDeTeste cofre;
    const QString comando = argumentos.value(0);
    // This branch comes before ligarNesteProcesso, so the consultations are recorded after only
    // iniciar(), with no connect call in this process. The count is the second argument: "7"
    // records consultations 1 to 7.
    if (comando == QLatin1String("esperando")) {
        // Recorded with the archive on but never reached: all wait.
        ArquivoConfiguracao::salvarConfiguracao(a.config);
        cofre.colocar(QLatin1String(ArquivoConfiguracao::kNomeDaSenha), a.senha);
        ArquivoCompartilhado::iniciar();
        for (int i = 1; i <= argumentos.value(1).toInt(); ++i)
            Testes::gravarConsulta(consulta(i), resposta(i));
        saida << "esperando=" << FilaDeEnvio::esperando() << Qt::endl;
        return 0;
    }
    if (!Testes::ligarNesteProcesso(a, cofre)) {
        saida << "erro=" << ArquivoCompartilhado::motivo() << Qt::endl;
        return 3;
    }
    if (comando == QLatin1String("gravar")) {
        // The arguments are, in order: number, name, document, and the raw answer in hex. Hex lets
        // bytes such as NUL and non-UTF-8 pass through the command line, and fromHex restores them
        // exactly.
        ConsultaCredito::Consulta c = consulta(argumentos.value(1).toInt(), argumentos.value(2));
        c.documento = argumentos.value(3);
        saida << "id=" << Testes::gravarConsulta(c, QByteArray::fromHex(argumentos.value(4).toLatin1())) << Qt::endl;
    } else if (comando == QLatin1String("config")) {
        const ConsultaCredito::Config c = Consultas::config();
        // The field order here (operador, produtoPf, produtoPj, ambiente) is the order the test
        // compares against, e.g. "OPER1|325|326|producao".
        saida << "config=" << QStringList{c.operador, c.produtoPf, c.produtoPj, c.ambiente}.join(QLatin1Char('|'))
              << Qt::endl;
    } else if (comando == QLatin1String("salvar-config")) {
        ConsultaCredito::Config c;
        c.operador = argumentos.value(1);
        c.produtoPf = argumentos.value(2);
        c.produtoPj = argumentos.value(3);
        c.ambiente = argumentos.value(4);
        // The result is printed as 1 or 0. The error text is not printed.
        saida << "salva=" << (Consultas::salvarConfig(c, &erro) ? 1 : 0) << Qt::endl;
    } else if (comando == QLatin1String("historico")) {
        // One "linha=nome|documento" line is printed per summary, in the order lerResumos delivers
        // them.
        Consultas::lerResumos(0, [&saida](const Consultas::Resumo &r) {
            saida << "linha=" << r.nome.toString() << '|' << r.documento.toString() << Qt::endl;
        });
    } else if (comando == QLatin1String("enviar")) {
        // Batches of 3: seven waiting consultations go as batches 1, 2 and 3 of sizes 3, 3 and 1.
        EnvioArquivo::definirLote(3);
#ifdef Q_OS_UNIX
        // Killed at that point of that batch, as by a power cut or the task manager.
        const QString ponto = argumentos.value(1);
        // The batch number is compared with the number the hook receives, so "2" means the second
        // batch.
        const int lote = argumentos.value(2).toInt();
        // A point of "-" installs no hook and the send runs to the end. Any value other than
        // "antes" means after the confirmation.
        if (ponto != QLatin1String("-")) {
            const auto onde = ponto == QLatin1String("antes") ? EnvioArquivo::Ponto::AntesDeConfirmar
                                                              : EnvioArquivo::Ponto::DepoisDeConfirmar;
            // SIGKILL cannot be caught, so no destructor, flush or rollback handler of this
            // process runs after it. The test relies on that to imitate a real crash.
            EnvioArquivo::aoPassar([onde, lote](EnvioArquivo::Ponto p, int n) {
                if (p == onde && n == lote)
                    ::kill(::getpid(), SIGKILL);
            });
        }
#endif
        // Both the number sent in this run and what is still queued are printed. The test compares
        // them with the expected values for its data row.
        const EnvioArquivo::Resultado r = ArquivoCompartilhado::enviarEsperando();
        saida << "enviadas=" << r.enviadas << Qt::endl << "esperando=" << FilaDeEnvio::esperando() << Qt::endl;
    }
    // An unknown command prints nothing and still exits with 0.
    return 0;
}

} // namespace

// Qt Test runs each private slot in declaration order, with init() before it and cleanup() after
// it. A slot named X_data supplies rows for X.
class TestArquivoCompartilhado : public QObject
{
    Q_OBJECT

    Testes::ServidorPostgres servidor_;
    // This is a pointer so that a test can destroy the store and replace it mid-test
    // (semCofreDeSenhas), and so that cleanup() can drop it before the next init() builds another.
    std::unique_ptr<Testes::CofreDeTeste> cofre_;

    // onde is appended after "FROM consultas", e.g. "WHERE ...". The count runs in the archive's
    // own database, a.config.banco.
    qint64 contarNoServidor(const Testes::ArquivoDeTeste &a, const QString &onde = QString())
    {
        return servidor_.valor(QStringLiteral("SELECT count(*) FROM consultas ") + onde, a.config.banco).toLongLong();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TESTES_USAR_POSTGRES(servidor_);
        // The interval is 0 for the whole run. configuracoesDeTodos reads Consultas::config()
        // right after the other counter saves and expects the new values at once.
        Consultas::definirIntervaloDaConfig(0);
    }

    // The order matters: the data is cleared before the local database is reopened. The batch size
    // and the hook are reset because historicoDoComputador changes both.
    void init()
    {
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        cofre_ = std::make_unique<Testes::CofreDeTeste>();
        EnvioArquivo::definirLote(200);
        EnvioArquivo::aoPassar(nullptr);
    }

    void cleanup()
    {
        // A default Configuracao turns the archive off. The label check at the end of
        // linhaDaJanelaPrincipal shows this.
        ArquivoCompartilhado::reconfigurar(Configuracao());
        cofre_.reset();
    }

    void cleanupTestCase() { Testes::limparDados(); }

    // Two program instances with their own folders: what one records is listed, opened and recognised at the other.
    void consultaDeUmBalcaoNoOutro()
    {
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_, QStringLiteral("Balcão 1"));
        QVERIFY(Testes::ligarNesteProcesso(a, *cofre_));
        Testes::OutroBalcao outro;
        QVERIFY(outro.valido());
        const QProcessEnvironment amb = Testes::ambienteDoOutroBalcao(a, QStringLiteral("Balcão 2"));

        // A history on screen here, and the round the main window makes every 30 s.
        QWidget janela;
        // SincroniaArquivo is parented to janela, and its tentar() is called by hand to run one
        // round.
        SincroniaArquivo sincronia(&janela);
        HistoricoView historico;
        historico.show();
        // The table starts empty because init() cleared the data and nothing is connected to the
        // other counter yet.
        auto *modelo = historico.findChild<QTableView *>(QStringLiteral("tabela"))->model();
        QCOMPARE(modelo->rowCount(), 0);

        const QByteArray bruta = resposta(77);
        Testes::OutroBalcao::Saida s = outro.executar(
            {QStringLiteral("gravar"), QStringLiteral("7"), QStringLiteral("Ângela D'Ávila"), QStringLiteral("11144477735"),
             QString::fromLatin1(bruta.toHex())},
            amb);
        // QVERIFY2 prints the other counter's output when it did not finish or exited with a
        // nonzero code.
        QVERIFY2(s.terminou && s.codigo == 0, qPrintable(s.texto));
        QVERIFY(campo(s.texto, QStringLiteral("id")).toLongLong() > 0);

        sincronia.tentar();
        // The row appears only after tentar(). The record made in the other process reaches this
        // history through that round.
        QCOMPARE(modelo->rowCount(), 1);
        QCOMPARE(modelo->index(0, 1).data().toString(), QStringLiteral("Ângela D'Ávila"));
        // Column 0 carries the record id under Qt::UserRole. ehDoServidor tells server ids apart
        // from local ones.
        const qint64 id = modelo->index(0, 0).data(Qt::UserRole).toLongLong();
        QVERIFY(ArquivoCompartilhado::ehDoServidor(id));
        QByteArray lida;
        const ConsultaCredito::Consulta aberta = Consultas::carregar(id, &lida);
        QCOMPARE(aberta.id, id);
        QCOMPARE(aberta.documento, QStringLiteral("11144477735"));
        // The comparison is byte for byte: the NUL and the bytes 0xff, 0xfe and 0x80 of
        // resposta(77) must come back unchanged.
        QCOMPARE(lida, bruta);
        QCOMPARE(servidor_.valor(QStringLiteral("SELECT balcao FROM consultas"), a.config.banco).toString(),
                 QStringLiteral("Balcão 2"));

        // "Already consulted" here for a consultation made there: no second payment.
        const Consultas::Anterior anterior =
            Consultas::anteriorDesde(QStringLiteral("11144477735"), QStringLiteral("producao"), QStringLiteral("2024-03-01"));
        // The other counter's consultation for the same document, environment and start date is
        // found here under the same server id.
        QCOMPARE(anterior.id, id);

        // One recorded here goes to the server at once and is listed there.
        QVERIFY(Testes::gravarConsulta(consulta(8, QStringLiteral("Bruno Gonçalves")), resposta(8)) > 0);
        // A record made while connected leaves nothing waiting. Even so, the view stays at 1 row
        // until listaMudou is emitted.
        QCOMPARE(ArquivoCompartilhado::esperando(), 0);
        QCOMPARE(modelo->rowCount(), 1);
        Q_EMIT ArquivoCompartilhado::avisos()->listaMudou();
        QCOMPARE(modelo->rowCount(), 2);
        s = outro.executar({QStringLiteral("historico")}, amb);
        QVERIFY2(s.terminou && s.codigo == 0, qPrintable(s.texto));
        QCOMPARE(campos(s.texto, QStringLiteral("linha")),
                 (QStringList{QStringLiteral("Bruno Gonçalves|52998224708"), QStringLiteral("Ângela D'Ávila|11144477735")}));
        // Ordered by id, the other counter's record comes first, and each row keeps the counter
        // name it was recorded under.
        QCOMPARE(servidor_.linhas(QStringLiteral("SELECT balcao FROM consultas ORDER BY id"), a.config.banco),
                 (QStringList{QStringLiteral("Balcão 2"), QStringLiteral("Balcão 1")}));
    }

    // Every counter consults with the same operator: saved at one, used at the other.
    void configuracoesDeTodos()
    {
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        QVERIFY(Testes::ligarNesteProcesso(a, *cofre_));
        Testes::OutroBalcao outro;
        const QProcessEnvironment amb = Testes::ambienteDoOutroBalcao(a, QStringLiteral("2"));

        ConsultaCredito::Config daqui;
        daqui.operador = QStringLiteral("OPER1");
        daqui.produtoPf = QStringLiteral("325");
        daqui.produtoPj = QStringLiteral("326");
        daqui.ambiente = QStringLiteral("producao");
        QString erro;
        // Saving requires the archive to be up; on failure, erro holds the text shown.
        QVERIFY2(Consultas::salvarConfig(daqui, &erro), qPrintable(erro));
        Testes::OutroBalcao::Saida s = outro.executar({QStringLiteral("config")}, amb);
        QVERIFY2(s.codigo == 0, qPrintable(s.texto));
        // The other counter reads the operator saved here, with no restart in between.
        QCOMPARE(campo(s.texto, QStringLiteral("config")), QStringLiteral("OPER1|325|326|producao"));

        s = outro.executar({QStringLiteral("salvar-config"), QStringLiteral("OPER2"), QStringLiteral("127"),
                            QStringLiteral("128"), QStringLiteral("treinamento")},
                           amb);
        QCOMPARE(campo(s.texto, QStringLiteral("salva")), QStringLiteral("1"));
        const ConsultaCredito::Config lida = Consultas::config();
        QCOMPARE(lida.operador, QStringLiteral("OPER2"));
        QCOMPARE(lida.produtoPf, QStringLiteral("127"));
        QCOMPARE(lida.produtoPj, QStringLiteral("128"));
        QCOMPARE(lida.ambiente, QStringLiteral("treinamento"));
        // Kept here too, for when the server is away.
        ArquivoCompartilhado::marcarForaDoAr(QStringLiteral("teste"));
        QCOMPARE(Consultas::config().operador, QStringLiteral("OPER2"));
        // While offline, saving is refused with the message below. The local copy still keeps
        // OPER2.
        QVERIFY(!Consultas::salvarConfig(daqui, &erro));
        QCOMPARE(erro, QStringLiteral("O arquivo compartilhado está fora do ar. As configurações do SPC valem para todos "
                                      "os balcões e só podem ser trocadas com ele no ar."));
        QCOMPARE(Consultas::configNesteComputador().operador, QStringLiteral("OPER2"));
    }

    // The first counter to connect brings its settings; the next ones take the server's.
    void primeiroBalcaoTrazAsConfiguracoes()
    {
        ConsultaCredito::Config daqui;
        daqui.operador = QStringLiteral("PRIMEIRO");
        daqui.produtoPf = QStringLiteral("1");
        daqui.produtoPj = QStringLiteral("2");
        daqui.ambiente = QStringLiteral("producao");
        // The local settings are saved before any archive exists, so the new empty server has none
        // yet.
        QVERIFY(Consultas::salvarConfigNesteComputador(daqui));
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        QVERIFY(Testes::ligarNesteProcesso(a, *cofre_));
        // The first connection to an empty archive copies the local settings into credito_config.
        QCOMPARE(servidor_.valor(QStringLiteral("SELECT operador FROM credito_config"), a.config.banco).toString(),
                 QStringLiteral("PRIMEIRO"));

        // Another counter with settings of its own gets the server's when it connects.
        ArquivoCompartilhado::reconfigurar(Configuracao());
        daqui.operador = QStringLiteral("OUTRO");
        QVERIFY(Consultas::salvarConfigNesteComputador(daqui));
        QVERIFY(Testes::ligarNesteProcesso(a, *cofre_));
        // The server won over the local settings: OUTRO was replaced by PRIMEIRO.
        QCOMPARE(Consultas::configNesteComputador().operador, QStringLiteral("PRIMEIRO"));
    }

    // Another server (a new computer, an empty database): this counter's consultations go to it again, and going
    // back to the first one doubles none.
    void outroServidor()
    {
        const Testes::ArquivoDeTeste primeiro = Testes::novoArquivo(servidor_);
        QVERIFY(Testes::ligarNesteProcesso(primeiro, *cofre_));
        QVERIFY(Testes::gravarConsulta(consulta(1), resposta(1)) > 0);
        QVERIFY(Testes::gravarConsulta(consulta(2), resposta(2)) > 0);
        QCOMPARE(contarNoServidor(primeiro), qint64(2));

        // The same archive under another name is the same archive: nothing to send again.
        Testes::ArquivoDeTeste outroNome = primeiro;
        // Only the host name changes; the database is the same, and nothing must be queued again.
        outroNome.config.servidor = QStringLiteral("localhost");
        QVERIFY(Testes::ligarNesteProcesso(outroNome, *cofre_));
        QCOMPARE(ArquivoCompartilhado::esperando(), 0);

        const Testes::ArquivoDeTeste segundo = Testes::novoArquivo(servidor_);
        QVERIFY(Testes::ligarNesteProcesso(segundo, *cofre_));
        // The new database is empty, so both consultations recorded on the first one are queued
        // for it.
        QCOMPARE(ArquivoCompartilhado::esperando(), 2);
        QCOMPARE(ArquivoCompartilhado::enviarEsperando().enviadas, 2);
        QCOMPARE(contarNoServidor(segundo), qint64(2));

        QVERIFY(Testes::ligarNesteProcesso(primeiro, *cofre_));
        // Back on the first server, both are queued and sent again. The row count staying at 2 and
        // the two distinct answers show that the server keeps no duplicates.
        QCOMPARE(ArquivoCompartilhado::enviarEsperando().enviadas, 2);
        QCOMPARE(contarNoServidor(primeiro), qint64(2));
        QCOMPARE(servidor_.valor(QStringLiteral("SELECT count(DISTINCT resposta_gz_b64) FROM consultas"),
                                 primeiro.config.banco).toInt(),
                 2);
    }

    // The server stops in the middle of the day: consultations are kept here, the status bar counts them, and when
    // it is back they arrive once, byte for byte.
    void servidorForaDoArEDeVolta()
    {
        // This is a server of its own, so it can be stopped and restarted without touching
        // servidor_, which the other tests share. If it cannot start, the test fails or is skipped
        // depending on postgresObrigatorio.
        Testes::ServidorPostgres proprio;
        QString motivo;
        if (!proprio.iniciarProprio(&motivo)) {
            if (Testes::postgresObrigatorio())
                QFAIL(qPrintable(motivo));
            QSKIP(qPrintable(motivo));
        }
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(proprio);
        QVERIFY(Testes::ligarNesteProcesso(a, *cofre_));
        QWidget janela;
        SincroniaArquivo sincronia(&janela);
        QLabel *situacao = sincronia.rotulo();
        QCOMPARE(situacao->text(), QStringLiteral("Arquivo compartilhado no ar"));
        HistoricoView historico;
        historico.show();
        auto *modelo = historico.findChild<QTableView *>(QStringLiteral("tabela"))->model();

        QVERIFY(Testes::gravarConsulta(consulta(1), resposta(1)) > 0);
        QCOMPARE(proprio.valor(QStringLiteral("SELECT count(*) FROM consultas"), a.config.banco).toInt(), 1);

        // From here on, consultations 2 and 3 are recorded while the server is down.
        QVERIFY(proprio.parar());
        // Each recorded consultation reaches the history as the main window hands it over.
        const qint64 id2 = Testes::gravarConsulta(consulta(2), resposta(2));
        historico.acrescentarNovas();
        const qint64 id3 = Testes::gravarConsulta(consulta(3), resposta(3));
        historico.acrescentarNovas();
        QVERIFY(id2 > 0 && id3 > 0);
        // The label counts only the two recorded after the stop. Consultation 1 had already
        // reached the server.
        QCOMPARE(ArquivoCompartilhado::situacao(), ArquivoCompartilhado::Situacao::ForaDoAr);
        QCOMPARE(situacao->text(), QStringLiteral("Arquivo compartilhado fora do ar: 2 consulta(s) esperando para enviar"));
        QVERIFY(situacao->toolTip().contains(QStringLiteral("caiu")));
        // Meanwhile the history is this computer's own, all three, and they open.
        QCOMPARE(modelo->rowCount(), 3);
        QByteArray lida;
        QCOMPARE(Consultas::carregar(id3, &lida).id, id3);
        QCOMPARE(lida, resposta(3));

        // A round while it is still down finds the port closed and keeps everything waiting.
        sincronia.tentar();
        // QTRY_VERIFY polls, because the tooltip with the refusal reason is not necessarily set by
        // the time tentar() returns.
        QTRY_VERIFY(situacao->toolTip().contains(QStringLiteral("recusou a conexão")));
        QCOMPARE(ArquivoCompartilhado::esperando(), 2);

        QVERIFY(proprio.voltar());
        // Firing the retry timer named tentativasArquivo makes the reconnect happen now, without
        // waiting for its interval.
        Testes::disparar(sincronia.findChild<QTimer *>(QStringLiteral("tentativasArquivo")));
        QTRY_VERIFY(ArquivoCompartilhado::noAr());
        QTRY_COMPARE(ArquivoCompartilhado::esperando(), 0);
        QTRY_COMPARE(situacao->text(), QStringLiteral("Arquivo compartilhado no ar"));
        // An extra round after the queue has emptied must not send anything twice; the counts
        // below stay at 3.
        sincronia.tentar();
        QCOMPARE(proprio.valor(QStringLiteral("SELECT count(*) FROM consultas"), a.config.banco).toInt(), 3);
        // Three distinct keys for three rows show that no consultation arrived twice.
        QCOMPARE(proprio.valor(QStringLiteral("SELECT count(DISTINCT chave) FROM consultas"), a.config.banco).toInt(), 3);
        for (int i = 1; i <= 3; ++i) {
            const QString guardada =
                proprio.valor(QStringLiteral("SELECT resposta_gz_b64 FROM consultas WHERE nome = 'Cliente %1 Conceição'").arg(i),
                              a.config.banco)
                    .toString();
            // decodificar turns the stored text column back into bytes, which must equal
            // resposta(i) exactly.
            QCOMPARE(RespostaGuardada::decodificar(guardada), resposta(i));
        }
        // The history is the server's again.
        QTRY_COMPARE(modelo->rowCount(), 3);
        // After the reconnect, every row's id is a server id again, not a local one.
        for (int linha = 0; linha < 3; ++linha)
            QVERIFY(ArquivoCompartilhado::ehDoServidor(modelo->index(linha, 0).data(Qt::UserRole).toLongLong()));
    }

    // The main window carries the quiet line in its status bar, and finds the server by itself once it answers.
    void linhaDaJanelaPrincipal()
    {
        Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        const int porta = a.config.porta;
        // Listening on port 0 gets a free port from the system. Closing it right away leaves a
        // port where nothing answers, so the first connection attempts fail.
        QTcpServer livre;
        QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
        a.config.porta = livre.serverPort();
        livre.close();
        ArquivoConfiguracao::salvarConfiguracao(a.config);
        // The password is placed in the store under the name the archive code reads, so the only
        // fault is the wrong port.
        cofre_->colocar(QLatin1String(ArquivoConfiguracao::kNomeDaSenha), a.senha);
        ArquivoCompartilhado::iniciar();
        MainWindow janela;
        janela.show();
        auto *linha = janela.statusBar()->findChild<QLabel *>(QStringLiteral("situacaoArquivo"));
        QVERIFY(linha);
        // QTRY_COMPARE waits, because the window sets the label while it starts up.
        QTRY_COMPARE(linha->text(), QStringLiteral("Arquivo compartilhado fora do ar: nenhuma consulta esperando para enviar"));
        QVERIFY(linha->isVisible());
        QVERIFY(Testes::gravarConsulta(consulta(1), resposta(1)) > 0);
        // Recording while offline updates the label at once, with the count going from none to 1.
        QCOMPARE(linha->text(), QStringLiteral("Arquivo compartilhado fora do ar: 1 consulta(s) esperando para enviar"));

        // The right port saved in the settings: the window connects and sends without being asked.
        a.config.porta = porta;
        ArquivoConfiguracao::salvarConfiguracao(a.config);
        // After reconfigurar with the right port, the window connects and sends the waiting
        // consultation with no enviarEsperando call from the test.
        ArquivoCompartilhado::reconfigurar(a.config);
        QTRY_COMPARE(linha->text(), QStringLiteral("Arquivo compartilhado no ar"));
        QCOMPARE(contarNoServidor(a), qint64(1));

        // Off: the line goes.
        ArquivoCompartilhado::reconfigurar(Configuracao());
        // With the archive off, the label is hidden rather than emptied.
        QVERIFY(!linha->isVisible());
    }

    // The program killed while sending: nothing lost, nothing doubled, when it runs again.
    void morteNoMeioDoEnvio_data()
    {
        QTest::addColumn<QString>("ponto");
        QTest::addColumn<int>("lote");
        QTest::addColumn<int>("noServidorDepoisDaMorte");
        QTest::addColumn<int>("esperandoDepoisDaMorte");
        // Batches of 3, 7 consultations.
        QTest::newRow("before the server confirmed the second batch") << "antes" << 2 << 3 << 4;
        QTest::newRow("after the server confirmed the second batch") << "depois" << 2 << 6 << 4;
        QTest::newRow("after the server confirmed the first batch") << "depois" << 1 << 3 << 7;
    }
    void morteNoMeioDoEnvio()
    {
#ifndef Q_OS_UNIX
        // Without SIGKILL the child cannot be killed at a chosen point, so the test is skipped.
        QSKIP("the kill needs POSIX signals");
#endif
        QFETCH(QString, ponto);
        QFETCH(int, lote);
        QFETCH(int, noServidorDepoisDaMorte);
        QFETCH(int, esperandoDepoisDaMorte);
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        Testes::OutroBalcao outro;
        const QProcessEnvironment amb = Testes::ambienteDoOutroBalcao(a, QStringLiteral("caixa"));
        Testes::OutroBalcao::Saida s = outro.executar({QStringLiteral("esperando"), QStringLiteral("7")}, amb);
        QCOMPARE(campo(s.texto, QStringLiteral("esperando")), QStringLiteral("7"));

        s = outro.executar({QStringLiteral("enviar"), ponto, QString::number(lote)}, amb);
        // !s.terminou shows that the child was killed by the hook and did not run to the end.
        QVERIFY2(!s.terminou, qPrintable(s.texto));
        QCOMPARE(contarNoServidor(a), qint64(noServidorDepoisDaMorte));

        // The "-" point installs no hook, so this run sends whatever is still queued.
        s = outro.executar({QStringLiteral("enviar"), QStringLiteral("-"), QStringLiteral("0")}, amb);
        QVERIFY2(s.terminou && s.codigo == 0, qPrintable(s.texto));
        QCOMPARE(campo(s.texto, QStringLiteral("enviadas")).toInt(), esperandoDepoisDaMorte);
        QCOMPARE(campo(s.texto, QStringLiteral("esperando")), QStringLiteral("0"));
        QCOMPARE(contarNoServidor(a), qint64(7));
        // Seven distinct names show there are no duplicate rows, whatever the server held after
        // the kill.
        QCOMPARE(servidor_.valor(QStringLiteral("SELECT count(DISTINCT nome) FROM consultas"), a.config.banco).toInt(), 7);
        for (int i = 1; i <= 7; ++i) {
            const QString guardada = servidor_.valor(
                QStringLiteral("SELECT resposta_gz_b64 FROM consultas WHERE nome = 'Cliente %1 Conceição'").arg(i),
                a.config.banco).toString();
            QCOMPARE(RespostaGuardada::decodificar(guardada), resposta(i));
        }
        // Once more: nothing left, nothing doubled.
        s = outro.executar({QStringLiteral("enviar"), QStringLiteral("-"), QStringLiteral("0")}, amb);
        QCOMPARE(campo(s.texto, QStringLiteral("enviadas")), QStringLiteral("0"));
        QCOMPARE(contarNoServidor(a), qint64(7));
    }

    // A counter that already has consultations: the offer, the progress, a connection lost half-way, and no
    // duplicates however often it is done.
    void historicoDoComputador()
    {
        // Five consultations are recorded before any archive is configured.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(Testes::gravarConsulta(consulta(i), resposta(i)) > 0);
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        QVERIFY(Testes::ligarNesteProcesso(a, *cofre_));
        // After connecting, these five are outside the send queue until the user accepts the
        // offer.
        QCOMPARE(FilaDeEnvio::foraDaFila(), 5);

        // Batches of 2; the server drops the connection before confirming the second.
        EnvioArquivo::definirLote(2);
        // Ending the user's server sessions just before batch 2 is confirmed leaves batch 1 (2
        // rows) on the server. The statement runs on the postgres database with servidor_'s own
        // connection.
        EnvioArquivo::aoPassar([this, &a](EnvioArquivo::Ponto p, int lote) {
            if (p == EnvioArquivo::Ponto::AntesDeConfirmar && lote == 2)
                servidor_.executar(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                  "WHERE usename = '%1'")
                                       .arg(a.config.usuario),
                                   QStringLiteral("postgres"));
        });
        QString pergunta, aviso;
        // After the question: the progress, then the warning about the lost connection.
        std::function<void(QWidget *)> avisar = [&](QWidget *outra) {
            if (!qobject_cast<QMessageBox *>(outra)) {
                Testes::aoAbrirModal(avisar);
                return;
            }
            aviso = Testes::textoDaCaixa(outra);
            Testes::botao(outra, QStringLiteral("OK"))->click();
        };
        // The first modal is the question. The handler for the later modals is registered before
        // Enviar is clicked, because the click opens them.
        Testes::aoAbrirModal([&](QWidget *caixa) {
            pergunta = Testes::textoDaCaixa(caixa);
            Testes::aoAbrirModal(avisar);
            Testes::botao(caixa, QStringLiteral("Enviar"))->click();
        });
        QWidget janela;
        QVERIFY(EnvioHistoricoDialog::oferecer(&janela));
        QVERIFY(pergunta.startsWith(QStringLiteral("Este computador tem 5 consultas feitas antes")));
        QVERIFY2(aviso.startsWith(QStringLiteral("O servidor saiu do ar no meio do envio.")), qPrintable(aviso));
        // Batch 1 arrived, the other 3 are waiting, and none are outside the queue, since
        // accepting moved all five into it.
        QCOMPARE(contarNoServidor(a), qint64(2));
        QCOMPARE(ArquivoCompartilhado::esperando(), 3);
        QCOMPARE(FilaDeEnvio::foraDaFila(), 0);

        // Back: the rest goes, once.
        EnvioArquivo::aoPassar(nullptr);
        // With the hook removed, a new connection sends the 3 that were left.
        QVERIFY(ArquivoCompartilhado::conectar());
        QCOMPARE(ArquivoCompartilhado::enviarEsperando().enviadas, 3);
        QCOMPARE(contarNoServidor(a), qint64(5));
        // Nothing more to offer, and filing them all again changes nothing.
        QVERIFY(!EnvioHistoricoDialog::oferecer(&janela));
        // All five are already known, so filing the whole history adds 0 and sending finds
        // nothing.
        QCOMPARE(FilaDeEnvio::incluirTodas(QStringLiteral("x")), 0);
        QCOMPARE(ArquivoCompartilhado::enviarEsperando().enviadas, 0);
        QCOMPARE(contarNoServidor(a), qint64(5));
        QCOMPARE(servidor_.valor(QStringLiteral("SELECT count(DISTINCT nome) FROM consultas"), a.config.banco).toInt(), 5);

        // "Agora não" leaves them here, out of the shared history, and asks again next time.
        QVERIFY(Testes::gravarConsulta(consulta(6), resposta(6)) > 0);
        ArquivoCompartilhado::reconfigurar(Configuracao());
        QVERIFY(Testes::gravarConsulta(consulta(7), resposta(7)) > 0);
        QVERIFY(Testes::ligarNesteProcesso(a, *cofre_));
        Testes::aoAbrirModal([](QWidget *caixa) { Testes::botao(caixa, QStringLiteral("Agora não"))->click(); });
        // With "Agora não", oferecer returns false. Consultation 7 stays outside the queue and the
        // server keeps 6.
        QVERIFY(!EnvioHistoricoDialog::oferecer(&janela));
        QCOMPARE(FilaDeEnvio::foraDaFila(), 1);
        QCOMPARE(contarNoServidor(a), qint64(6));
    }

    // Without a credential store: the password is asked at start-up, kept in memory only, and written nowhere.
    void semCofreDeSenhas_data()
    {
        QTest::addColumn<bool>("digita");
        QTest::newRow("typed") << true;
        QTest::newRow("refused") << false;
    }
    void semCofreDeSenhas()
    {
        QFETCH(bool, digita);
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        // The store of init() leaves first: its end puts the system's back.
        cofre_.reset();
        // Passing false builds a store that is not available, so the archive cannot read a
        // password from it.
        cofre_ = std::make_unique<Testes::CofreDeTeste>(false);
        // The settings are saved with no password placed anywhere, so iniciar() ends in SemSenha.
        ArquivoConfiguracao::salvarConfiguracao(a.config);
        ArquivoCompartilhado::iniciar();
        QString motivo;
        QVERIFY(ArquivoCompartilhado::precisaDaSenha(&motivo));
        QVERIFY(!motivo.isEmpty());
        QCOMPARE(ArquivoCompartilhado::situacao(), ArquivoCompartilhado::Situacao::SemSenha);

        QString rotulo;
        // The handler checks that the dialog masks its input. It then either types the archive's
        // password and accepts, or picks the local-only button.
        Testes::aoAbrirModal([&](QWidget *w) {
            auto *dialogo = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialogo);
            rotulo = dialogo->labelText();
            QCOMPARE(dialogo->textEchoMode(), QLineEdit::Password);
            if (digita) {
                QTest::keyClicks(dialogo->findChild<QLineEdit *>(), a.senha);
                Testes::botao(dialogo, QStringLiteral("Usar o arquivo compartilhado"))->click();
            } else {
                Testes::botao(dialogo, QStringLiteral("Só este computador agora"))->click();
            }
        });
        // pedir returns true only when the password was typed.
        QCOMPARE(SenhaArquivoDialog::pedir(nullptr), digita);
        // The prompt starts with the reason given by precisaDaSenha and names the database user.
        QVERIFY(rotulo.startsWith(motivo));
        QVERIFY(rotulo.contains(a.config.usuario));
        QWidget janela;
        SincroniaArquivo sincronia(&janela);
        if (!digita) {
            QCOMPARE(ArquivoCompartilhado::situacao(), ArquivoCompartilhado::Situacao::SemSenha);
            // When the password is refused, a record is kept locally and the label counts it as
            // waiting under the "sem a senha" wording.
            QVERIFY(Testes::gravarConsulta(consulta(1), resposta(1)) > 0);
            QCOMPARE(sincronia.rotulo()->text(),
                     QStringLiteral("Arquivo compartilhado sem a senha: 1 consulta(s) esperando para enviar"));
            return;
        }
        // With the typed password, the archive comes up, and a record made afterwards reaches the
        // server at once.
        QTRY_VERIFY(ArquivoCompartilhado::noAr());
        QVERIFY(Testes::gravarConsulta(consulta(1), resposta(1)) > 0);
        QCOMPARE(contarNoServidor(a), qint64(1));
        // Not in the settings, not in any file of the program.
        QCOMPARE(cofre_->gravacoes(), QStringList());
        // The local database is closed before its files are searched and opened again at the end
        // for cleanup.
        Testes::fecharBanco();
        QDirIterator it(Testes::pastaDoPrograma(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // Only database files are read: names ending in .db or paths under a /db/ folder. Each
            // is searched for the password as UTF-8 bytes.
            if (f.fileName().endsWith(QLatin1String(".db")) || f.fileName().contains(QLatin1String("/db/"))) {
                QVERIFY(f.open(QIODevice::ReadOnly));
                QVERIFY2(!f.readAll().contains(a.senha.toUtf8()), qPrintable(f.fileName()));
            }
        }
        QVERIFY(DbLocal::inicializar());
    }
};

int main(int argc, char *argv[])
{
    // A run started as the other counter executes one command and exits. The arguments from the
    // third on are the command and its values.
    if (Testes::ehOutroBalcao(argc, argv)) {
        QApplication app(argc, argv);
        return balcao(app.arguments().mid(2));
    }
    // QApplication rather than QCoreApplication, because the tests open widgets, dialogs and a
    // MainWindow.
    QApplication app(argc, argv);
    TestArquivoCompartilhado teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "test_arquivo_compartilhado.moc"

/*
 * Checks the pure text rules behind the shared-file status display: each test gives
 * SincroniaRegras a situation, a count or a certificate fingerprint and compares the wording it
 * returns, so no window, database or event loop is needed. The data-driven texto pair stores the
 * Situacao as an int column and casts it back, then checks the status line and the attention flag
 * from the same row. The other slots each pin one helper's branches: singular against plural,
 * empty results for states with nothing to say, and escaping of a server name before it is
 * embedded in markup.
 */
#include "sincronia/sincronia_regras.h"

#include <QTest>

using ArquivoCompartilhado::Situacao;

class TestSincroniaRegras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows cover each Situacao used here. The off state yields an empty text even with 3
    // waiting, and only the away and no-password rows ask for attention.
    void texto_data()
    {
        QTest::addColumn<int>("situacao");
        QTest::addColumn<int>("esperando");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("atencao");
        QTest::newRow("off") << int(Situacao::Desligado) << 3 << "" << false;
        QTest::newRow("in use") << int(Situacao::NoAr) << 0 << "Arquivo compartilhado no ar" << false;
        // With 0 waiting the in-use line has no suffix; a positive count appends "enviando N
        // consulta(s)".
        QTest::newRow("in use, sending") << int(Situacao::NoAr) << 12 << "Arquivo compartilhado no ar: enviando 12 consulta(s)"
                                         << false;
        QTest::newRow("connecting") << int(Situacao::Conectando) << 1 << "Arquivo compartilhado: conectando ao servidor..."
                                    << false;
        QTest::newRow("away") << int(Situacao::ForaDoAr) << 2
                              << "Arquivo compartilhado fora do ar: 2 consulta(s) esperando para enviar" << true;
        // Away with nothing queued still asks for attention, and the text spells out "nenhuma"
        // instead of printing 0.
        QTest::newRow("away, nothing waiting") << int(Situacao::ForaDoAr) << 0
                                               << "Arquivo compartilhado fora do ar: nenhuma consulta esperando para enviar"
                                               << true;
        QTest::newRow("no password") << int(Situacao::SemSenha) << 1
                                     << "Arquivo compartilhado sem a senha: 1 consulta(s) esperando para enviar" << true;
    }
    void texto()
    {
        QFETCH(int, situacao);
        QFETCH(int, esperando);
        QFETCH(QString, texto);
        QFETCH(bool, atencao);
        QCOMPARE(SincroniaRegras::textoDaSituacao(Situacao(situacao), esperando), texto);
        QCOMPARE(SincroniaRegras::pedeAtencao(Situacao(situacao)), atencao);
    }

    void dica()
    {
        // The reason passed in leads the hint, followed by a blank line and the retry interval in
        // seconds. The off state gives no hint, whatever reason is passed.
        const QString fora = SincroniaRegras::dicaDaSituacao(Situacao::ForaDoAr, QStringLiteral("O servidor sumiu."), 30);
        QVERIFY(fora.startsWith(QStringLiteral("O servidor sumiu.\n\nO Tarvela tenta de novo a cada 30 segundos.")));
        QVERIFY(fora.endsWith(QStringLiteral("vão para o servidor assim que ele voltar.")));
        QVERIFY(SincroniaRegras::dicaDaSituacao(Situacao::SemSenha, QString(), 30).contains(QStringLiteral("Configurações")));
        QVERIFY(SincroniaRegras::dicaDaSituacao(Situacao::Desligado, QStringLiteral("x"), 30).isEmpty());
    }

    void pergunta()
    {
        // A count of 1 takes the singular noun and verb, and 1200 takes the plural. The count
        // picks the grammar and is printed unformatted.
        QVERIFY(SincroniaRegras::perguntaDoHistorico(1).startsWith(
            QStringLiteral("Este computador tem 1 consulta feita antes de usar o arquivo compartilhado.")));
        QVERIFY(SincroniaRegras::perguntaDoHistorico(1200).startsWith(
            QStringLiteral("Este computador tem 1200 consultas feitas antes de usar o arquivo compartilhado.")));
    }

    void testeBemSucedido()
    {
        // -1 gives the text for an archive whose tables don't exist yet, 0 gives the empty-archive
        // text, and a positive number is printed as the count.
        QCOMPARE(SincroniaRegras::textoDoTesteBemSucedido(-1),
                 QStringLiteral("A conexão funciona. O arquivo compartilhado ainda não existe neste banco: o Tarvela "
                                "cria as tabelas ao salvar."));
        QCOMPARE(SincroniaRegras::textoDoTesteBemSucedido(0),
                 QStringLiteral("A conexão funciona. O arquivo compartilhado ainda não tem consultas."));
        QCOMPARE(SincroniaRegras::textoDoTesteBemSucedido(3),
                 QStringLiteral("A conexão funciona. O arquivo compartilhado tem 3 consulta(s)."));
    }

    void notaDoTeste()
    {
        using A = ServidorTls::Autenticacao;
        // With TLS on, only plain-password and md5 authentication produce a note, each naming the
        // setting involved. Without TLS the note opens with the missing-encryption warning, even
        // for Scram.
        QVERIFY(SincroniaRegras::notaDoTeste(true, A::Scram).isEmpty());
        QVERIFY(SincroniaRegras::notaDoTeste(true, A::Nenhuma).isEmpty());
        QVERIFY(SincroniaRegras::notaDoTeste(true, A::SenhaAberta).contains(QStringLiteral("scram-sha-256")));
        QVERIFY(SincroniaRegras::notaDoTeste(true, A::Md5).contains(QStringLiteral("\"md5\"")));
        const QString semTls = SincroniaRegras::notaDoTeste(false, A::Scram);
        QVERIFY(semTls.startsWith(QStringLiteral("Atenção: a conexão está sem criptografia")));
    }

    void impressao()
    {
        // A fingerprint of 32 colon-separated pairs. The two-line form breaks after the 16th pair
        // and drops the colon at the break.
        const QString i = QStringLiteral("AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89:"
                                         "10:32:54:76:98:BA:DC:FE:10:32:54:76:98:BA:DC:FE");
        QCOMPARE(SincroniaRegras::impressaoEmDuasLinhas(i),
                 QStringLiteral("AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89\n10:32:54:76:98:BA:DC:FE:10:32:54:76:98:BA:DC:FE"));
        // The angle brackets in the server name must come back as &lt; and &gt;, so the question
        // escapes the name before embedding it.
        const ArquivoConfiguracao::Configuracao c{true, QStringLiteral("servidor <loja>"), 5432};
        const QString pergunta = SincroniaRegras::perguntaDoCertificadoNovo(c, i);
        QVERIFY(pergunta.contains(QStringLiteral("servidor &lt;loja&gt;")));
        QVERIFY(pergunta.contains(QStringLiteral("AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89\n10:32")));
        const QString outra = QStringLiteral("00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:"
                                             "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF");
        const QString mudou = SincroniaRegras::avisoDoCertificadoMudou(c, i, outra);
        // The changed-certificate warning must quote the stored fingerprint before the new one.
        QVERIFY(mudou.indexOf(QStringLiteral("AB:CD:EF")) < mudou.indexOf(QStringLiteral("00:11:22")));
    }

    void introducao()
    {
        // The flag picks the introduction: false describes this computer's queries, true those of
        // every counter.
        QVERIFY(SincroniaRegras::introducaoDoHistorico(false).startsWith(QStringLiteral("As consultas já feitas neste computador.")));
        QVERIFY(SincroniaRegras::introducaoDoHistorico(true).startsWith(QStringLiteral("As consultas de todos os balcões")));
    }
};

QTEST_APPLESS_MAIN(TestSincroniaRegras)
#include "test_sincronia_regras.moc"

/*
 * Checks the plain helpers of the credit-consultation module with QtTest: the process-wide
 * identity that configurar sets and programa reads, the default values of the Config, Consulta,
 * Resultado and Quadro records, document masking, the authorization-form and environment labels,
 * and the money formatter in Interno. Each data-driven check pairs a _data table with a slot that
 * fetches one row and compares the output of a single call. QtTest runs slots in declaration
 * order, so the first identity slot sees the defaults only because no earlier slot calls
 * configurar. The second identity slot puts the defaults back before it ends.
 */
#include "pasta_programa.h"
#include "spc_consulta.h"
#include "spc_interno.h"

#include <QLocale>
#include <QTest>

using namespace ConsultaCredito;

class TestRegistros : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Testes::limparDados is called both before the first slot and after the last one.
    void initTestCase() { Testes::limparDados(); }
    void cleanupTestCase() { Testes::limparDados(); }

    // Runs first: the identity is process-wide and nothing has configured it yet.
    void identidadeAntesDeConfigurar()
    {
        const Programa &p = programa();
        QCOMPARE(p.nome, QString("Lumarca"));
        QCOMPARE(p.ondeConfigurar, QString::fromUtf8("Configurações → Consulta de crédito"));
        QCOMPARE(p.deQuem, QString::fromUtf8("da imobiliária"));
    }

    // configurar overwrites the object that programa returns rather than replacing it, so a
    // reference taken earlier sees the new values.
    void identidadeDepoisDeConfigurar()
    {
        const Programa &antes = programa();
        Programa novo;
        novo.nome = QStringLiteral("Tarvela");
        novo.ondeConfigurar = QString::fromUtf8("Configurações → SPC Brasil");
        novo.deQuem = QStringLiteral("de quem consultou");
        configurar(novo);
        // The host's record is copied: changing it afterwards changes nothing.
        novo.nome = QStringLiteral("outro");

        QCOMPARE(&programa(), &antes);
        QCOMPARE(programa().nome, QString("Tarvela"));
        QCOMPARE(programa().ondeConfigurar, QString::fromUtf8("Configurações → SPC Brasil"));
        QCOMPARE(programa().deQuem, QString("de quem consultou"));

        // Every field is replaced, empty ones included.
        configurar(Programa{QStringLiteral("X"), QString(), QString()});
        QCOMPARE(programa().nome, QString("X"));
        QVERIFY(programa().ondeConfigurar.isEmpty());
        QVERIFY(programa().deQuem.isEmpty());
        // A default-constructed Programa brings back the defaults checked in the previous slot, so
        // the slots after this one run against them again.
        configurar(Programa());
        QCOMPARE(programa().nome, QString("Lumarca"));
    }

    void padroesDosRegistros()
    {
        // Operator and product codes start empty and the environment starts at production, the
        // only key nomeDoAmbiente labels as real queries.
        const Config c;
        QVERIFY(c.operador.isEmpty());
        QVERIFY(c.produtoPf.isEmpty());
        QVERIFY(c.produtoPj.isEmpty());
        QCOMPARE(c.ambiente, QString("producao"));

        const Consulta k;
        QCOMPARE(k.id, qint64(0));
        QCOMPARE(k.fonte, QString("spc"));
        QVERIFY(k.nome.isEmpty());
        QVERIFY(k.documento.isEmpty());
        QVERIFY(k.tipo.isEmpty());
        QVERIFY(k.ambiente.isEmpty());
        QCOMPARE(k.restricao, false);
        QVERIFY(k.consultadoEm.isEmpty());

        // A default Resultado is not ok, has no restriction flag, no valid date and no sections;
        // the report tests pass Resultado() relying on exactly this.
        const Resultado r;
        QCOMPARE(r.ok, false);
        QCOMPARE(r.restricao, false);
        QVERIFY(!r.data.isValid());
        QVERIFY(r.quadros.isEmpty());

        const Quadro q;
        QCOMPARE(q.quantidade, 0);
        QCOMPARE(q.valor, 0.0);
        QCOMPARE(q.restritivo, false);
    }

    // Only lengths 11 and 14 are masked, by position and whatever the characters are: 11 become
    // 3.3.3-2 ("12345678909" gives "123.456.789-09") and 14 become 2.3.3/4-2; every other length,
    // empty included, comes back unchanged.
    void documentoFormatado_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("saida");
        QTest::newRow("cpf") << "12345678909" << "123.456.789-09";
        QTest::newRow("cnpj") << "11222333000181" << "11.222.333/0001-81";
        QTest::newRow("cnpj alfanumerico") << "12ABC34501DE35" << "12.ABC.345/01DE-35";
        QTest::newRow("11 letras") << "ABCDEFGHIJK" << "ABC.DEF.GHI-JK";
        QTest::newRow("14 letras") << "ABCDEFGHIJKLMN" << "AB.CDE.FGH/IJKL-MN";
        QTest::newRow("10") << "1234567890" << "1234567890";
        QTest::newRow("12") << "123456789012" << "123456789012";
        QTest::newRow("13") << "1234567890123" << "1234567890123";
        QTest::newRow("15") << "123456789012345" << "123456789012345";
        QTest::newRow("vazio") << "" << "";
        QTest::newRow("um") << "7" << "7";
        // Punctuation is not removed: a masked CPF has 14 characters and is sliced as such.
        QTest::newRow("ja mascarado") << "123.456.789-09" << "12.3.4.56./789--09";
    }
    // Worked case for the pre-masked row: "123.456.789-09" has 14 characters, sliced "12", "3.4",
    // "56.", "789-", "09", which joins to "12.3.4.56./789--09".
    void documentoFormatado()
    {
        QFETCH(QString, entrada);
        QFETCH(QString, saida);
        QCOMPARE(ConsultaCredito::documentoFormatado(entrada), saida);
    }

    // The keys must keep this exact order, and the labels of the first and last entries are fixed.
    void formasDeAutorizacaoEmOrdem()
    {
        const auto &formas = formasDeAutorizacao();
        QCOMPARE(formas.size(), 5);
        const QStringList chaves{"ficha", "email", "whatsapp", "presencial", "outra"};
        for (int i = 0; i < chaves.size(); ++i)
            QCOMPARE(formas.at(i).first, chaves.at(i));
        QCOMPARE(formas.at(0).second, QString("Assinou a ficha cadastral / proposta"));
        QCOMPARE(formas.at(4).second, QString::fromUtf8("Outra forma (descrever nas observações da pessoa)"));
        // Built once: the same list every time.
        QCOMPARE(&formasDeAutorizacao(), &formas);
    }

    // Lookup matches the key exactly and is case-sensitive: an uppercase, padded, unknown or empty
    // key is returned as given, not as an error.
    void nomeDaForma_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("nome");
        QTest::newRow("ficha") << "ficha" << "Assinou a ficha cadastral / proposta";
        QTest::newRow("email") << "email" << "Autorizou por e-mail";
        QTest::newRow("whatsapp") << "whatsapp" << "Autorizou por WhatsApp";
        QTest::newRow("presencial") << "presencial" << "Autorizou pessoalmente (por escrito)";
        QTest::newRow("outra") << "outra" << QString::fromUtf8("Outra forma (descrever nas observações da pessoa)");
        QTest::newRow("EMAIL") << "EMAIL" << "EMAIL";
        QTest::newRow("com espaco") << " email" << " email";
        QTest::newRow("desconhecida") << "telefone" << "telefone";
        QTest::newRow("vazia") << "" << "";
    }
    void nomeDaForma()
    {
        QFETCH(QString, chave);
        QFETCH(QString, nome);
        QCOMPARE(ConsultaCredito::nomeDaForma(chave), nome);
    }

    // Only the exact key "producao" gets the production label; case variants, the accented
    // spelling, a trailing space, empty and unknown keys all fall to the training label.
    void nomeDoAmbiente_data()
    {
        const QString producao = QString::fromUtf8("Produção (consultas de verdade, cobradas pela CDL)");
        const QString treinamento = QStringLiteral("Treinamento (teste: dados de mentira, sem custo)");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("nome");
        QTest::newRow("producao") << "producao" << producao;
        QTest::newRow("treinamento") << "treinamento" << treinamento;
        QTest::newRow("Producao") << "Producao" << treinamento;
        QTest::newRow("PRODUCAO") << "PRODUCAO" << treinamento;
        QTest::newRow("com acento") << QString::fromUtf8("produção") << treinamento;
        QTest::newRow("com espaco") << "producao " << treinamento;
        QTest::newRow("vazio") << "" << treinamento;
        QTest::newRow("outro") << "x" << treinamento;
    }
    void nomeDoAmbiente()
    {
        QFETCH(QString, chave);
        QFETCH(QString, nome);
        QCOMPARE(ConsultaCredito::nomeDoAmbiente(chave), nome);
    }

    // Output is "R$", an ordinary space, dot thousands and comma decimals, rounded to two places
    // from the stored binary value. 0.125 is exact and rounds up to 0,13, 999.995 carries into the
    // thousands, and -0.001 keeps its minus sign as -0,00.
    void dinheiro_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << 0.0 << "R$ 0,00";
        QTest::newRow("centavos") << 0.5 << "R$ 0,50";
        QTest::newRow("sem milhar") << 999.99 << "R$ 999,99";
        QTest::newRow("milhar") << 1234.5 << "R$ 1.234,50";
        QTest::newRow("milhao") << 1000000.0 << "R$ 1.000.000,00";
        QTest::newRow("grande") << 1234567890.12 << "R$ 1.234.567.890,12";
        // 0.005 is stored a hair above the half, 0.015 a hair below it.
        QTest::newRow("0.005") << 0.005 << "R$ 0,01";
        QTest::newRow("0.015") << 0.015 << "R$ 0,01";
        QTest::newRow("0.125 exato") << 0.125 << "R$ 0,13";
        QTest::newRow("arredonda o milhar") << 999.995 << "R$ 1.000,00";
        QTest::newRow("negativo") << -1234.5 << "R$ -1.234,50";
        QTest::newRow("negativo quase zero") << -0.001 << "R$ -0,00";
    }
    void dinheiro()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        const QString obtido = Interno::dinheiro(valor);
        QCOMPARE(obtido, texto);
        // Index 2 is the separator right after "R$". The next two checks reject the no-break and
        // narrow no-break spaces that locale currency formatting can insert.
        QCOMPARE(obtido.at(2), QChar(0x20));
        QVERIFY(!obtido.contains(QChar(0x00A0)));
        QVERIFY(!obtido.contains(QChar(0x202F)));
    }

    // Under a US English default, comma grouping and dot decimals would appear if dinheiro
    // followed the default locale. The default is restored before QCOMPARE, which returns on
    // failure and would otherwise leave it changed for later slots.
    void dinheiroNaoSegueOLocalePadrao()
    {
        const QLocale antes;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString obtido = Interno::dinheiro(1234.5);
        QLocale::setDefault(antes);
        QCOMPARE(obtido, QString("R$ 1.234,50"));
    }
};

// QTEST_GUILESS_MAIN gives the slots a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRegistros)
#include "test_registros.moc"

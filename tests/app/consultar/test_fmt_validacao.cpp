/*
 * Data-driven Qt tests for the CPF and CNPJ check-digit validators in Fmt. Each _data slot builds
 * rows of input text and the expected verdict, and the slot of the same name fetches each row and
 * compares what the validator returns. Rows cover right and wrong check digits, documents of one
 * repeated character, separators of many kinds, wrong lengths, empty and null text, and text
 * holding lone UTF-16 surrogates. CNPJ rows also accept letters, in either case, in the first
 * twelve places but never in the two check-digit places.
 */
#include "consultar/fmt_validacao.h"
#include "pasta_programa.h"

#include <QTest>

// Documents worked out by hand (sums in the comments), so the weights are checked against
// the arithmetic and not against the code:
//   CPF 529.982.247-25: 5·10+2·9+9·8+9·7+8·6+2·5+2·4+4·3+7·2 = 295, 2950 mod 11 = 2;
//                       ...+2·2 with weights 11..2 = 347, 3470 mod 11 = 5.
//   CPF 123.456.789-09: 210, 2100 mod 11 = 10 -> 0; 255, 2550 mod 11 = 9.
//   CPF 987.654.321-00: 330, 3300 mod 11 = 0; 375, 3750 mod 11 = 10 -> 0.
//   CNPJ 11.222.333/0001-81: 102 mod 11 = 3 -> 8; 120 mod 11 = 10 -> 1.
//   CNPJ 10.000.000/0009-00: 1·5+9·2 = 23 mod 11 = 1 -> 0; 1·6+9·3 = 33 mod 11 = 0 -> 0.
//   CNPJ 10.000.000/0006-50: 1·5+6·2 = 17 mod 11 = 6 -> 5; 1·6+6·3+5·2 = 34 mod 11 = 1 -> 0.
//   CNPJ 12.ABC.345/01DE-35 (A=17 ... E=21): 459 mod 11 = 8 -> 3; 424 mod 11 = 6 -> 5.
//   CNPJ AB.CDE.FGH/IJKL-80 (A=17 ... L=28): 1290 mod 11 = 3 -> 8; 1408 mod 11 = 0 -> 0.
namespace {

// Text as UTF-16 units, valid or not: what a paste can hand over.
QString utf16(std::initializer_list<char16_t> unidades)
{
    // The QString is built straight from the raw units with no decoding step, so unpaired
    // surrogates and zero units reach the validator exactly as listed; the length comes from the
    // list, so embedded zeros do not end the text.
    return QString(reinterpret_cast<const QChar *>(unidades.begin()), qsizetype(unidades.size()));
}

} // namespace

class TestFmtValidacao : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Testes::limparDados runs at both ends of the run so the test starts from, and leaves behind,
    // the same cleared state.
    void initTestCase() { Testes::limparDados(); }
    void cleanupTestCase() { Testes::limparDados(); }

    void cpf_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");

        QTest::newRow("exemplo valido") << "123.456.789-09" << true;
        QTest::newRow("exemplo digito errado") << "123.456.789-00" << false;
        QTest::newRow("so digitos") << "12345678909" << true;
        QTest::newRow("outro valido") << "529.982.247-25" << true;
        QTest::newRow("segundo digito 10 vira 0") << "98765432100" << true;
        QTest::newRow("primeiro digito errado") << "529.982.247-35" << false;
        QTest::newRow("segundo digito errado") << "529.982.247-24" << false;
        QTest::newRow("digitos trocados") << "259.982.247-25" << false;

        // A document of one repeated digit is refused even when its arithmetic holds, e.g. eleven
        // zeros give sums of 0 and check digits 0 and 0.
        for (int d = 0; d <= 9; ++d)
            QTest::addRow("todos %d", d) << QString(11, QChar('0' + d)) << false;
        // The masked form must fail as well, so separators are dropped before the repeated-digit
        // check; its digits pass the arithmetic: nine ones weighted 10..2 sum to 54, 540 mod 11 =
        // 1, and ten ones weighted 11..2 sum to 65, 650 mod 11 = 1.
        QTest::newRow("111 mascarado") << "111.111.111-11" << false;

        // Spaces, slashes, dashes, tabs and newlines anywhere are ignored; only the count and
        // values of the digits decide.
        QTest::newRow("espacos") << " 529 982 247 25 " << true;
        QTest::newRow("barras") << "529/982/247/25" << true;
        QTest::newRow("tracos") << "529-982-247-25" << true;
        QTest::newRow("misturado") << " 529.982 247/25-" << true;
        QTest::newRow("tab e quebra") << "529982\t247\n25" << true;

        // The count must be exactly 11: each 12-digit row, with an extra zero in front or at the
        // end, contains a valid CPF yet is refused.
        QTest::newRow("10 digitos") << "2998224725" << false;
        QTest::newRow("12 digitos") << "052998224725" << false;
        QTest::newRow("12 digitos no fim") << "529982247250" << false;
        QTest::newRow("cnpj") << "11.222.333/0001-81" << false;
        QTest::newRow("vazio") << "" << false;
        // Null and empty text both give false.
        QTest::newRow("nulo") << QString() << false;
        QTest::newRow("so pontuacao") << "...-" << false;
        // Found by fuzzing: 11 UTF-16 units, not one digit, with a lone surrogate; the filter by
        // regular expression matched nothing in such text and it passed as a valid CPF.
        QTest::newRow("sem digitos com surrogate solto") << utf16({0xd931, 0x7500, 0x7372, 0x006f, 0, 0, 0, 0x7563,
                                                                   0x7372, 0x726f, 0xa345}) << false;
        // A lone surrogate among valid digits counts like one more separator, so the CPF still
        // passes.
        QTest::newRow("valido com surrogate solto") << QString("529.982" + utf16({0xd800}) + "247-25") << true;
    }
    void cpf()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        // QFETCH reads the current row's columns by name, and the types here must match the
        // addColumn calls.
        QCOMPARE(Fmt::validarCpf(texto), valido);
    }

    void cnpj_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");

        QTest::newRow("numerico") << "11.222.333/0001-81" << true;
        QTest::newRow("numerico sem mascara") << "11222333000181" << true;
        // Remainders 0 and 1 both yield check digit 0, so this base ends in 00.
        QTest::newRow("restos 0 e 1") << "10.000.000/0009-00" << true;
        QTest::newRow("resto 1 no segundo") << "10.000.000/0006-50" << true;
        QTest::newRow("primeiro digito errado") << "11.222.333/0001-91" << false;
        QTest::newRow("segundo digito errado") << "11.222.333/0001-82" << false;
        // With remainder 0, 11 − 0 = 11 must become 0, not be written as its last digit 1.
        QTest::newRow("11 no lugar de 0") << "10.000.000/0009-01" << false;

        // Letters are weighed by their character code minus 48 ('A' = 65 − 48 = 17), the values
        // the sums at the top use; lower and mixed case give the same result.
        QTest::newRow("alfanumerico") << "12.ABC.345/01DE-35" << true;
        QTest::newRow("alfanumerico minusculo") << "12.abc.345/01de-35" << true;
        QTest::newRow("alfanumerico misto") << "12.aBc.345/01dE-35" << true;
        QTest::newRow("alfanumerico sem mascara") << "12ABC34501DE35" << true;
        QTest::newRow("so letras na base") << "AB.CDE.FGH/IJKL-80" << true;
        QTest::newRow("so letras minusculas") << "abcdefghijkl80" << true;
        QTest::newRow("alfanumerico digito errado") << "12.ABC.345/01DE-36" << false;
        QTest::newRow("letra trocada") << "12.ABD.345/01DE-35" << false;
        // A letter in either check-digit place fails, even where the base is right.
        QTest::newRow("letra no penultimo") << "12.ABC.345/01DE-A5" << false;
        QTest::newRow("letra no ultimo") << "12.ABC.345/01DE-3A" << false;
        QTest::newRow("letras nos dois ultimos") << "ABCDEFGHIJKLMN" << false;

        // Repeated characters are refused, including all zeros, whose sums of 0 would otherwise
        // give check digits 00.
        QTest::newRow("zeros") << "00.000.000/0000-00" << false;
        QTest::newRow("zeros sem mascara") << "00000000000000" << false;
        QTest::newRow("uns") << "11111111111111" << false;

        QTest::newRow("espacos") << " 11 222 333 0001 81 " << true;
        QTest::newRow("13 caracteres") << "1122233300018" << false;
        QTest::newRow("15 caracteres") << "112223330001810" << false;
        // A leading zero makes 15 characters; length is counted after separators go, so one extra
        // character is enough to refuse.
        QTest::newRow("zero a frente") << "011222333000181" << false;
        // An 11-digit CPF, valid as a CPF, is too short to be a CNPJ.
        QTest::newRow("cpf") << "529.982.247-25" << false;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("nulo") << QString() << false;
        QTest::newRow("so pontuacao") << "../-" << false;
        // A lone low surrogate inside a valid CNPJ is ignored like the separators.
        QTest::newRow("valido com surrogate solto") << QString("11.222.333" + utf16({0xdc00}) + "/0001-81") << true;
        // Fourteen UTF-16 units with a lone surrogate among them must not pass as the fourteen
        // characters of a CNPJ.
        QTest::newRow("14 unidades sem digitos com surrogate") << utf16({0xd931, 0x7500, 0x7372, 0x006f, 0, 0, 0, 0x7563,
                                                                         0x7372, 0x726f, 0xa345, 0x41, 0x42, 0x43}) << false;
    }
    void cnpj()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(Fmt::validarCnpj(texto), valido);
    }
};

// Nothing here creates widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFmtValidacao)
#include "test_fmt_validacao.moc"

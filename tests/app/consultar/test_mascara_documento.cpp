/*
 * Tests for MascaraDocumento, which shapes typed CPF and CNPJ text: caracteres keeps ASCII digits
 * and letters in capitals, and mascarar lays them out as a CPF or a CNPJ. formatar re-masks the
 * field after an edit and keeps the cursor after the same characters, while cursorParaApagar moves
 * the cursor over a separator before a delete or backspace. The CPF layout (123.456.789-09) holds
 * while there are at most 11 characters, all digits; 12 or more characters, or any letter, give
 * the CNPJ layout (11.222.333/0001-81), cut at 14 characters. The ComLetras slots run the plain
 * test bodies on their own rows.
 */
#include "consultar/mascara_documento.h"

#include <QTest>

class TestMascaraDocumento : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caracteres()
    {
        // Letters stay, in capitals: a CNPJ may carry them.
        QCOMPARE(MascaraDocumento::caracteres(QStringLiteral("12a.3-4 /5")), QStringLiteral("12A345"));
        QCOMPARE(MascaraDocumento::caracteres(QStringLiteral("12.abc.345/01de-35")), QStringLiteral("12ABC34501DE35"));
        // Only ASCII digits and letters count: other scripts' digits and accented letters are no part of a document.
        QCOMPARE(MascaraDocumento::caracteres(QStringLiteral("1٣2")), QStringLiteral("12"));
        QCOMPARE(MascaraDocumento::caracteres(QStringLiteral("1ç2Ａ3ı")), QStringLiteral("123"));
        // Empty input gives empty output.
        QCOMPARE(MascaraDocumento::caracteres(QString()), QString());
    }

    void mascarar_data()
    {
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("nada") << "" << "";
        QTest::newRow("1") << "1" << "1";
        QTest::newRow("3") << "123" << "123";
        // A separator appears only once a character follows it: three digits show no dot, and the
        // fourth brings it.
        QTest::newRow("4") << "1234" << "123.4";
        QTest::newRow("7") << "1234567" << "123.456.7";
        QTest::newRow("9") << "123456789" << "123.456.789";
        QTest::newRow("10") << "1234567890" << "123.456.789-0";
        QTest::newRow("cpf") << "12345678909" << "123.456.789-09";
        // At 12 characters the grouping switches to the CNPJ's 2.3.3/4-2, so 123456789012 becomes
        // 12.345.678/9012.
        QTest::newRow("12 vira cnpj") << "123456789012" << "12.345.678/9012";
        QTest::newRow("13") << "1234567890123" << "12.345.678/9012-3";
        QTest::newRow("cnpj") << "11222333000181" << "11.222.333/0001-81";
        // Anything past the 14th character is dropped.
        QTest::newRow("15 corta") << "112223330001819" << "11.222.333/0001-81";
        QTest::newRow("20 corta") << "11222333000181999999" << "11.222.333/0001-81";
    }
    void mascarar()
    {
        QFETCH(QString, digitos);
        QFETCH(QString, esperado);
        QCOMPARE(MascaraDocumento::mascarar(digitos), esperado);
    }

    void mascararComLetras_data()
    {
        QTest::addColumn<QString>("caracteres");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("uma letra") << "A" << "A";
        // A letter makes it a CNPJ at once: 12A takes the CNPJ dot after two characters, where a
        // CPF would show no dot yet.
        QTest::newRow("letra no 3o ja e cnpj") << "12A" << "12.A";
        QTest::newRow("11 com letra e cnpj") << "12ABC345010" << "12.ABC.345/010";
        // Eleven characters stay a CPF only when all are digits.
        QTest::newRow("11 so digitos continua cpf") << "12345678909" << "123.456.789-09";
        QTest::newRow("cnpj alfanumerico") << "12ABC34501DE35" << "12.ABC.345/01DE-35";
        QTest::newRow("so letras") << "ABCDEFGHIJKLMN" << "AB.CDE.FGH/IJKL-MN";
        QTest::newRow("15 corta") << "12ABC34501DE35X" << "12.ABC.345/01DE-35";
    }
    void mascararComLetras()
    {
        QFETCH(QString, caracteres);
        QFETCH(QString, esperado);
        QCOMPARE(MascaraDocumento::mascarar(caracteres), esperado);
    }

    // Each row is the field right after one edit by the user (text and cursor), and what it must become.
    void formatar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("cursorEsperado");

        // The cursor follows the same count of characters: four precede it, and in 123.4 the
        // fourth ends at position 5, past the new dot.
        QTest::newRow("digitou o 4o no fim") << "1234" << 4 << "123.4" << 5;
        QTest::newRow("digitou o 3o: ponto ainda nao") << "123" << 3 << "123" << 3;
        // In 123.4956.789-0 with the cursor at 6, five characters (12349) precede it; in
        // 123.495.678-90 the fifth ends at position 6.
        QTest::newRow("digitou no meio") << "123.4956.789-0" << 6 << "123.495.678-90" << 6;
        QTest::newRow("digitou no comeco") << "9123.456" << 1 << "912.345.6" << 1;
        QTest::newRow("apagou no meio") << "123.46.789-09" << 5 << "123.467.890-9" << 5;
        QTest::newRow("apagou o primeiro") << "23.456" << 0 << "234.56" << 0;
        // Deleting a dot only brings it back: three characters precede the cursor, so it stays at
        // 3, before the restored dot.
        QTest::newRow("apagou um ponto") << "123456" << 3 << "123.456" << 3;
        QTest::newRow("apagou o 12o: volta a cpf") << "12.345.678/901" << 14 << "123.456.789-01" << 14;
        QTest::newRow("12o no fim vira cnpj") << "123.456.789-091" << 15 << "12.345.678/9091" << 15;
        QTest::newRow("12o no comeco vira cnpj") << "1123.456.789-09" << 1 << "11.234.567/8909" << 1;
        // Eight characters (12399999) precede the cursor; in 12.399.999/4567-89 the eighth ends at
        // position 10.
        QTest::newRow("colou no meio, passou de 14")
            << "12399999.456.789-09" << 8 << "12.399.999/4567-89" << 10;
        QTest::newRow("colou 18 no vazio") << "123456789012345678" << 18 << "12.345.678/9012-34" << 18;
        // When more than 14 characters precede the cursor, it goes to the end of the cut text.
        QTest::newRow("15o no fim nao entra") << "11.222.333/0001-819" << 19 << "11.222.333/0001-81" << 18;
        // Text of only separators becomes empty, with the cursor at 0.
        QTest::newRow("so separadores") << "..." << 3 << "" << 0;
        QTest::newRow("ja mascarado") << "123.456" << 2 << "123.456" << 2;
        // A cursor past the end counts every character, so it lands at the end of the new text.
        QTest::newRow("cursor fora do texto") << "1234" << 99 << "123.4" << 5;
    }
    void formatar()
    {
        QFETCH(QString, texto);
        QFETCH(int, cursor);
        QFETCH(QString, esperado);
        QFETCH(int, cursorEsperado);
        const MascaraDocumento::Edicao edicao = MascaraDocumento::formatar(texto, cursor);
        QCOMPARE(edicao.texto, esperado);
        QCOMPARE(edicao.cursor, cursorEsperado);
    }

    // The same with letters: the mask and the cursor go by characters, whatever they are.
    void formatarComLetras_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("cursorEsperado");

        // Typing a letter reshapes the whole field as a CNPJ: 123.4A becomes 12.34A, and the
        // cursor stays after the fifth character.
        QTest::newRow("digitou a 1a letra: vira cnpj") << "123.4A" << 6 << "12.34A" << 6;
        QTest::newRow("minuscula fica maiuscula") << "12.a" << 4 << "12.A" << 4;
        // Fourteen characters precede the cursor, which ends after the final 5, at position 18.
        QTest::newRow("digitou tudo em minusculas") << "12abc34501de35" << 14 << "12.ABC.345/01DE-35" << 18;
        QTest::newRow("letra no 11o vira cnpj") << "123.456.789-0A" << 14 << "12.345.678/90A" << 14;
        QTest::newRow("letra no comeco de um cpf") << "A123.456.789-09" << 1 << "A1.234.567/8909" << 1;
        QTest::newRow("digitou letra no meio") << "12.AB9C.345" << 6 << "12.AB9.C34/5" << 6;
        QTest::newRow("apagou letra no meio") << "12.AC.345/01DE-35" << 4 << "12.AC3.450/1DE3-5" << 4;
        QTest::newRow("apagou a unica letra: volta a cpf") << "12.345.678/90" << 13 << "123.456.789-0" << 13;
        QTest::newRow("colou pontuado em minusculas") << "12.abc.345/01de-35" << 18 << "12.ABC.345/01DE-35" << 18;
        // Eight characters (12ABCxyz) precede the cursor; in 12.ABC.XYZ/3450-1D the eighth ends at
        // position 10.
        QTest::newRow("colou no meio, passou de 14")
            << "12.ABCxyz.345/01DE-35" << 9 << "12.ABC.XYZ/3450-1D" << 10;
        QTest::newRow("15o no fim nao entra") << "12.ABC.345/01DE-35Z" << 19 << "12.ABC.345/01DE-35" << 18;
        QTest::newRow("cursor depois de letra no fim") << "12.ABC" << 6 << "12.ABC" << 6;
    }
    void formatarComLetras()
    {
        // Runs formatar's body; QFETCH reads this slot's own rows, so the columns here must keep
        // formatar's names and types.
        formatar();
    }

    void cursorParaApagar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("paraFrente");
        QTest::addColumn<int>("esperado");
        // Delete just before a separator moves the cursor past it, so the key removes the next
        // character instead of a separator the mask would put back.
        QTest::newRow("del antes do ponto pula ele") << "123.456" << 3 << true << 4;
        QTest::newRow("del antes de um digito fica") << "123.456" << 2 << true << 2;
        QTest::newRow("del no fim fica") << "123.456" << 7 << true << 7;
        QTest::newRow("del antes da barra do cnpj") << "11.222.333/0001-81" << 10 << true << 11;
        // Backspace just after a separator moves the cursor before it, for the same reason.
        QTest::newRow("backspace depois do ponto pula ele") << "123.456" << 4 << false << 3;
        QTest::newRow("backspace depois do traco") << "123.456.789-09" << 12 << false << 11;
        QTest::newRow("backspace depois de um digito fica") << "123.456" << 5 << false << 5;
        QTest::newRow("backspace no comeco fica") << "123.456" << 0 << false << 0;
        // With only separators there is nothing to step onto, so the cursor stays.
        QTest::newRow("so separadores: nada a apagar") << "..." << 1 << true << 1;
    }
    void cursorParaApagarComLetras_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("paraFrente");
        QTest::addColumn<int>("esperado");
        QTest::newRow("del antes da barra pula ela") << "12.ABC.345/01DE-35" << 10 << true << 11;
        QTest::newRow("del antes de uma letra fica") << "12.ABC.345/01DE-35" << 3 << true << 3;
        QTest::newRow("backspace depois do traco") << "12.ABC.345/01DE-35" << 16 << false << 15;
        QTest::newRow("backspace depois de uma letra fica") << "12.ABC.345/01DE-35" << 15 << false << 15;
    }
    void cursorParaApagarComLetras()
    {
        // Runs cursorParaApagar's body on this slot's rows, which must keep its column names and
        // types.
        cursorParaApagar();
    }

    void cursorParaApagar()
    {
        QFETCH(QString, texto);
        QFETCH(int, cursor);
        QFETCH(bool, paraFrente);
        QFETCH(int, esperado);
        QCOMPARE(MascaraDocumento::cursorParaApagar(texto, cursor, paraFrente), esperado);
    }
};

// No widgets are made, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMascaraDocumento)
#include "test_mascara_documento.moc"

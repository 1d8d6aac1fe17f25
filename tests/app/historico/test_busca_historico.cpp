/*
 * Data-driven Qt tests for the history search helpers: folding text to a lower-case, accent-free
 * form, matching typed text against a name and a stored document, splitting typed text into a
 * Termo, and deciding whether one typed text only narrows another. Folding is checked three ways:
 * returned as a QString, appended to a QString, and appended as UTF-8. Each `_data` slot feeds
 * rows to the slot of the same name, and the `…ComLetras` slots reuse `corresponde` and `estreita`
 * on their own tables. The two `estreitaNunca…` slots check the narrowing rule against `acha` over
 * every pair of sample texts, and `utf8ComoOQt` compares the hand-written UTF-8 encoder byte for
 * byte with `QString::toUtf8`.
 */
#include "historico/busca_historico.h"
#include "base/utf8.h"

#include <QTest>

using namespace BuscaHistorico;

class TestBuscaHistorico : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows cover what folding removes or unifies: accents, combining marks, apostrophe
    // look-alikes, runs of whitespace, full-width letters, ligatures and letters outside the basic
    // plane. Punctuation and digits stay as typed.
    void dobrar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("dobrado");
        QTest::newRow("acentos e ç") << "Conceição" << "conceicao";
        QTest::newRow("maiúsculas acentuadas") << "ÂNGELA ÉDER ÚRSULA" << "angela eder ursula";
        QTest::newRow("til e trema") << "João Müller Ñandú" << "joao muller nandu";
        // U+0301 and U+0302 are combining marks that follow their base letter, so folding has to
        // drop marks standing on their own as well as map precomposed letters.
        QTest::newRow("acento já separado da letra") << QStringLiteral("Jose\u0301 Ange\u0302la") << "jose angela";
        // The right single quotation mark, the acute accent and the grave accent all become the
        // ASCII apostrophe. That is how a name typed with a straight apostrophe meets one stored
        // with a curly one.
        QTest::newRow("apóstrofos parecidos") << QStringLiteral("D\u2019Ávila d\u00b4Arc O`Neil d'Ajuda")
                                              << "d'avila d'arc o'neil d'ajuda";
        // Leading and trailing blanks go, and a run of spaces, a no-break space and a tab
        // collapses to one space.
        QTest::newRow("brancos repetidos e nas pontas") << QStringLiteral("  Maria \u00a0 da\tSilva  ")
                                                        << "maria da silva";
        // Full-width letters become plain ASCII, while the ligature ﬁ and the titlecase digraph ǅ
        // each split into two letters, giving "maria fi dz".
        QTest::newRow("largura cheia e ligadura") << QStringLiteral("\uff2d\uff21\uff32\uff29\uff21 \ufb01 \u01c5")
                                                  << "maria fi dz";
        QTest::newRow("pontuação e dígitos ficam") << "111.444.777-35 / Ltda." << "111.444.777-35 / ltda.";
        // Both characters are surrogate pairs: the mathematical bold A folds to "a" while the
        // emoji passes through unchanged, so folding must work on whole code points.
        QTest::newRow("fora do plano básico") << QStringLiteral("\U0001D400na \U0001F600") << QStringLiteral("ana \U0001F600");
        QTest::newRow("vazio") << "" << "";
    }
    void dobrar()
    {
        QFETCH(QString, texto);
        QFETCH(QString, dobrado);
        QCOMPARE(BuscaHistorico::dobrar(texto), dobrado);
        // Appending to a buffer that already holds text folds the same way.
        QString buffer = QStringLiteral("x ");
        // dobrarEm appends rather than replaces, so the "x " already in the buffer must survive
        // untouched.
        dobrarEm(texto, buffer);
        QCOMPARE(buffer, QStringLiteral("x ") + dobrado);
        QByteArray bytes("x ");
        // The UTF-8 variant must produce exactly the bytes of folding to UTF-16 and then encoding.
        dobrarEmUtf8(texto, bytes);
        QCOMPARE(bytes, QByteArray("x ") + dobrado.toUtf8());
    }

    // The search field against a name and a document, as the history matches each row.
    void corresponde_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("acha");
        // Stored documents are bare characters, 11 for the CPF and 14 for the CNPJ, so the masked
        // forms typed below only match once their punctuation is dropped.
        const QString cpf = QStringLiteral("11144477735");
        const QString cnpj = QStringLiteral("11222333000181");
        QTest::newRow("joao acha João") << "João da Silva" << cpf << "joao" << true;
        QTest::newRow("angela acha ÂNGELA") << "ÂNGELA SOUZA" << cpf << "angela" << true;
        QTest::newRow("ângela acha ÂNGELA") << "ÂNGELA SOUZA" << cpf << "ângela" << true;
        QTest::newRow("ÂNGELA acha Ângela") << "Ângela Souza" << cpf << "ÂNGELA" << true;
        QTest::newRow("conceicao acha Conceição") << "Maria da Conceição" << cpf << "conceicao" << true;
        QTest::newRow("conceição acha Conceicao") << "MARIA DA CONCEICAO" << cpf << "conceição" << true;
        QTest::newRow("ç no meio") << "Gonçalves & Filhos Ltda" << cnpj << "GONCALVES &" << true;
        // "sangel" finds "Rosângela": the folded text may match anywhere inside the folded name,
        // not only at a word's start.
        QTest::newRow("parte do meio de um nome") << "Rosângela Prado" << cpf << "sangel" << true;
        QTest::newRow("apóstrofo digitado reto") << QStringLiteral("Joana D\u2019Ávila") << cpf << "d'avila" << true;
        QTest::newRow("apóstrofo digitado curvo") << "Joana D'Ávila" << cpf << QStringLiteral("d\u2019avila") << true;
        // Folding keeps the apostrophe, so "davila" is not a substring of "joana d'avila".
        QTest::newRow("sem o apóstrofo não") << "Joana D'Ávila" << cpf << "davila" << false;
        // Typed blanks collapse and trim just as the stored name's do, so two spaces still meet
        // one.
        QTest::newRow("dois espaços digitados") << "Maria Silva" << cpf << "maria  silva" << true;
        QTest::newRow("espaços em volta") << "Maria Silva" << cpf << "  silva " << true;
        QTest::newRow("cpf com pontuação") << "Fulano" << cpf << "111.444.777-35" << true;
        QTest::newRow("cpf sem pontuação") << "Fulano" << cpf << "11144477735" << true;
        // "444.777" yields the digits "444777", which lie inside "11144477735".
        QTest::newRow("parte do cpf, pontuado") << "Fulano" << cpf << "444.777" << true;
        QTest::newRow("cnpj com pontuação") << "Empresa X" << cnpj << "11.222.333/0001-81" << true;
        QTest::newRow("cnpj sem pontuação") << "Empresa X" << cnpj << "11222333000181" << true;
        // "529982" is not inside the CPF, and the name holds no digits, so nothing matches.
        QTest::newRow("outros dígitos") << "Fulano" << cpf << "529.982" << false;
        // Letters alone give no document term (see the "so letras" row of termoDoDocumento), so
        // "abc" is only looked for in the name.
        QTest::newRow("letras não buscam no documento") << "Fulano" << cpf << "abc" << false;
        QTest::newRow("nada") << "Maria Silva" << cpf << "zzz" << false;
        // An empty or blank search keeps every row.
        QTest::newRow("vazio acha tudo") << "Maria Silva" << cpf << "" << true;
        QTest::newRow("só brancos acha tudo") << "Maria Silva" << cpf << "   " << true;
    }
    // A piece of a CNPJ with letters, in any case and punctuation, against the stored 14 characters;
    // letters typed alone stay a name search.
    void correspondeComLetras_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("acha");
        // A 14-character CNPJ that mixes letters with digits, stored in upper case.
        const QString alfa = QStringLiteral("12ABC34501DE35");
        QTest::newRow("ABC345") << "Nova Era" << alfa << "ABC345" << true;
        QTest::newRow("abc345 em minusculas") << "Nova Era" << alfa << "abc345" << true;
        QTest::newRow("pontuado em minusculas") << "Nova Era" << alfa << "12.abc.345" << true;
        QTest::newRow("inteiro e mascarado") << "Nova Era" << alfa << "12.ABC.345/01DE-35" << true;
        QTest::newRow("o fim, com a barra e o traco") << "Nova Era" << alfa << "/01de-35" << true;
        // Blanks inside and around the text are dropped for the document term, leaving "ABC345".
        QTest::newRow("com espacos em volta") << "Nova Era" << alfa << "  abc 345 " << true;
        QTest::newRow("guardado em minusculas") << "Nova Era" << "12abc34501de35" << "ABC345" << true;
        QTest::newRow("digitos acham o cnpj alfanumerico") << "Nova Era" << alfa << "345" << true;
        QTest::newRow("pedaco que nao esta") << "Nova Era" << alfa << "abc346" << false;
        // Order matters: "345ABC" does not occur in the stored document.
        QTest::newRow("letras e digitos fora de ordem") << "Nova Era" << alfa << "345abc" << false;
        // The digits of a piece with letters are not searched alone: "ABC345" is not any "345".
        QTest::newRow("com letras, nao so os digitos") << "Maria" << "12345678909" << "ABC345" << false;
        // A name typed alone never finds a document that holds its letters.
        QTest::newRow("so letras nao buscam no cnpj") << "Nova Era" << alfa << "abc" << false;
        // The same "abc" still matches when it is part of the name.
        QTest::newRow("so letras acham o nome") << "ABC Materiais" << "11144477735" << "abc" << true;
        // Accents count as little here as in names.
        QTest::newRow("acento nao conta") << "Nova Era" << alfa << "ábc345" << true;
        // With "&" next to letters the text gives no document term (compare the "simbolo" row of
        // termoDoDocumento), and "nova era" does not contain it either.
        QTest::newRow("nome com simbolo nao busca no documento") << "Nova Era" << alfa << "abc&345" << false;
        // "loja 10" is found because the folded name contains it, not because of any document.
        QTest::newRow("nome com digitos acha o nome") << "Loja 10 de Maio" << alfa << "loja 10" << true;
        // The document "11044477735" contains "10", yet nothing is found, because the digits of a
        // text that also holds letters are not matched on their own.
        QTest::newRow("nome com digitos nao acha outro documento")
            << "Maria" << "11044477735" << "loja 10" << false;
    }
    // Runs corresponde's checks on this slot's rows; QFETCH reads the current data row, whose
    // column names are the same.
    void correspondeComLetras()
    {
        corresponde();
    }

    // Besides the match itself, checks for every name that folding straight into UTF-8 agrees with
    // folding and then calling toUtf8.
    void corresponde()
    {
        QFETCH(QString, nome);
        QFETCH(QString, documento);
        QFETCH(QString, digitado);
        QFETCH(bool, acha);
        QCOMPARE(BuscaHistorico::acha(digitado, nome, documento), acha);
        // The history keeps the folded name in UTF-8; folding to UTF-16 first gives the same bytes.
        QByteArray utf8;
        dobrarEmUtf8(nome, utf8);
        QCOMPARE(utf8, BuscaHistorico::dobrar(nome).toUtf8());
    }

    // The history's rows are kept in UTF-8 written by hand; they must read back as Qt writes UTF-8.
    void utf8ComoOQt_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("ascii") << "Maria Silva 111.444.777-35";
        QTest::newRow("acentos") << "Conceição D’Ávila Ñ ß";
        QTest::newRow("três bytes") << QStringLiteral("価格 €");
        QTest::newRow("par de substitutos") << QStringLiteral("a😀b𝐀");
        // These rows hold a surrogate with no partner, including a high one as the last character.
        // The encoder must give for them whatever QString::toUtf8 gives.
        QTest::newRow("substituto alto sozinho") << QString(QChar(0xD83D)) + QStringLiteral("x");
        QTest::newRow("substituto baixo sozinho") << QStringLiteral("x") + QString(QChar(0xDE00));
        QTest::newRow("alto no fim") << QStringLiteral("x") + QString(QChar(0xD83D));
        QTest::newRow("vazio") << QString();
    }
    void utf8ComoOQt()
    {
        QFETCH(QString, texto);
        // The "antes|" prefix shows that acrescentar appends to bytes already present.
        QByteArray saida("antes|");
        Utf8::acrescentar(texto, saida);
        QCOMPARE(saida, QByteArray("antes|") + texto.toUtf8());
    }

    // The document part of a Termo, as traced by these rows. Letters lose their accents and turn
    // upper case. Digits mixed with other signs keep only the digits. A symbol beside letters, or
    // a letter with no plain ASCII form such as ß, leaves the document part empty.
    void termoDoDocumento_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QByteArray>("documento");
        QTest::newRow("digitos pontuados") << "111.444.777-35" << QByteArray("11144477735");
        QTest::newRow("digitos e outros sinais") << "#111 444" << QByteArray("111444");
        QTest::newRow("cnpj alfanumerico em minusculas") << "12.abc.345/01de-35" << QByteArray("12ABC34501DE35");
        QTest::newRow("letras e digitos com espacos") << " abc 345 " << QByteArray("ABC345");
        QTest::newRow("so letras") << "Maria" << QByteArray();
        QTest::newRow("letra acentuada") << "ábc345" << QByteArray("ABC345");
        QTest::newRow("letra de outra escrita") << "ß345" << QByteArray();
        QTest::newRow("simbolo") << "abc'345" << QByteArray();
        QTest::newRow("vazio") << "" << QByteArray();
    }
    void termoDoDocumento()
    {
        QFETCH(QString, digitado);
        QFETCH(QByteArray, documento);
        QCOMPARE(termo(digitado).documento, documento);
    }

    // The nome part is the folded, trimmed text as UTF-8 and keeps punctuation. The digitos part
    // holds only the digits, in order, and is empty when there are none.
    void termoSeparaOsDigitos()
    {
        const Termo t = termo(QStringLiteral("  Ângela 123.456-7 "));
        QCOMPARE(t.nome, QByteArray("angela 123.456-7"));
        QCOMPARE(t.digitos, QByteArray("1234567"));
        QCOMPARE(termo(QStringLiteral("Maria")).digitos, QByteArray());
        // œ and ß are only lower-cased, not split, unlike the ligature ﬁ in the folding table.
        QCOMPARE(termo(QStringLiteral("Œuvre Straße")).nome, QStringLiteral("œuvre straße").toUtf8());
    }

    // When the new text only narrows the old one, the rows the old one dropped can stay dropped.
    void estreita_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<bool>("soOsQueFicaram");
        // From an empty text any new text narrows, since the empty text kept every row.
        QTest::newRow("do vazio") << "" << "m" << true;
        QTest::newRow("do vazio a dígitos") << "" << "1" << true;
        QTest::newRow("uma letra a mais") << "ma" << "mar" << true;
        // A letter added in front still narrows: the old folded text lies inside the new one.
        QTest::newRow("letra na frente") << "ar" << "mar" << true;
        // The comparison is on folded text, so "angela" lies inside "angela s".
        QTest::newRow("acento não muda") << "angela" << "ângela s" << true;
        QTest::newRow("apagou uma letra") << "mar" << "ma" << false;
        QTest::newRow("trocou a letra") << "mar" << "mas" << false;
        QTest::newRow("dígitos a mais") << "111.4" << "111.44" << true;
        // The first digit can give the text a document term it lacked. Rows dropped for their name
        // could then return by their document, so this does not narrow.
        QTest::newRow("primeiro dígito depois de letras") << "a" << "a1" << false;
        QTest::newRow("apagou tudo") << "ma" << "" << false;
    }
    void estreitaComLetras_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<bool>("soOsQueFicaram");
        QTest::newRow("mais um caractere do cnpj") << "abc3" << "abc34" << true;
        // Old digits "12" become the document piece "12A", and any document holding "12A" holds
        // "12", so this still narrows.
        QTest::newRow("digitos e depois letra") << "12" << "12a" << true;
        QTest::newRow("pontuacao a mais") << "12.abc" << "12.abc." << true;
        QTest::newRow("primeiro digito depois de letras") << "ab" << "ab1" << false;
        // With "&" there is no document term any more, and any name containing "ab1&" contains
        // "ab1".
        QTest::newRow("sai do jeito de cnpj") << "ab1" << "ab1&" << true;
        QTest::newRow("apagou um caractere") << "abc34" << "abc3" << false;
    }
    void estreitaComLetras()
    {
        estreita();
    }

    // With alphanumeric documents, too: whatever `depois` finds, `antes` found.
    void estreitaNuncaPerdeUmaLinhaComLetras()
    {
        // The rows share letters and digits with the texts below, for example the name "Loja a1"
        // beside a document beginning "A1", so a wrong narrowing would show up.
        const QList<QPair<QString, QString>> linhas{
            {QStringLiteral("Nova Era"), QStringLiteral("12ABC34501DE35")},
            {QStringLiteral("ABC Materiais"), QStringLiteral("11144477735")},
            {QStringLiteral("Loja a1"), QStringLiteral("A1B2C3D4E5F647")},
            {QStringLiteral("Maria 12"), QStringLiteral("12345678909")},
        };
        // Every ordered pair of these texts is tried. Whenever estreita says the second only
        // narrows the first, a row found by the second must have been found by the first.
        // Otherwise keeping the old drops would hide a match.
        const QStringList textos{"", "a", "a1", "1", "12", "12a", "12.a", "12.ab", "ab", "abc", "abc3", "abc34",
                                 "abc345", "ABC345&", "loja a1", "maria 1", "maria 12", "3", "34", "345"};
        for (const QString &a : textos) {
            for (const QString &b : textos) {
                if (!BuscaHistorico::estreita(termo(a), termo(b)))
                    continue;
                for (const auto &l : linhas) {
                    if (BuscaHistorico::acha(b, l.first, l.second))
                        QVERIFY2(BuscaHistorico::acha(a, l.first, l.second),
                                 qPrintable(a + QStringLiteral(" -> ") + b + QStringLiteral(": ") + l.first));
                }
            }
        }
    }

    void estreita()
    {
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        QFETCH(bool, soOsQueFicaram);
        QCOMPARE(BuscaHistorico::estreita(termo(antes), termo(depois)), soOsQueFicaram);
    }

    // The rule must hold for real rows: whatever `depois` finds, `antes` found too.
    void estreitaNuncaPerdeUmaLinha()
    {
        // The rows mix digits into names and hold CPFs and a CNPJ that share runs of digits with
        // the texts.
        const QList<QPair<QString, QString>> linhas{
            {QStringLiteral("Ana 1"), QStringLiteral("11144477735")},
            {QStringLiteral("Maria Silva"), QStringLiteral("52998224725")},
            {QStringLiteral("MARIA 12"), QStringLiteral("11222333000181")},
            {QStringLiteral("Loja a1"), QStringLiteral("39053344705")},
        };
        // Pairs such as "ma" to "mar", or "a" to "a1", appear in both directions.
        const QStringList textos{"", "a", "a1", "1", "11", "ma", "mar", "maria", "maria 1", "maria 12", "52", "529"};
        for (const QString &a : textos) {
            for (const QString &b : textos) {
                if (!BuscaHistorico::estreita(termo(a), termo(b)))
                    continue;
                for (const auto &l : linhas) {
                    if (BuscaHistorico::acha(b, l.first, l.second))
                        QVERIFY2(BuscaHistorico::acha(a, l.first, l.second),
                                 qPrintable(a + QStringLiteral(" -> ") + b + QStringLiteral(": ") + l.first));
                }
            }
        }
    }
};

// Only plain functions are tested here, so no QApplication is created.
QTEST_APPLESS_MAIN(TestBuscaHistorico)
#include "test_busca_historico.moc"

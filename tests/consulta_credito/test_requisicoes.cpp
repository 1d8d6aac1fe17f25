// The two bureau requests on the wire and end to end through a fake bureau on 127.0.0.1.
#include "bureau_falso.h"
#include "respostas_spc.h"
#include "spc_consulta.h"
#include "spc_origens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

using ConsultaCredito::Config;
using ConsultaCredito::Produto;
using ConsultaCredito::Resultado;
using Testes::BureauFalso;
using Testes::PedidoRecebido;
using Testes::RespostaFalsa;
namespace Spc = Testes::RespostasSpc;

Q_DECLARE_METATYPE(Testes::RespostaFalsa)

namespace {

// Every password a test sends; none of them may ever reach the log.
const QByteArray kSenha = QByteArrayLiteral("Segr3do-Tarvela!");
const QByteArray kSenhaEstranha = QByteArray("  c\xc3\xa9u:azul \x01\xff", 13);

QStringList &mensagensGravadas()
{
    static QStringList lista;
    return lista;
}

QtMessageHandler anterior = nullptr;

void gravarMensagem(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    mensagensGravadas() << texto;
    if (anterior)
        anterior(tipo, contexto, texto);
}

QString u(const char *t)
{
    return QString::fromUtf8(t);
}

const QString kSemConexao = u("Sem conexão com o SPC. Confira a internet e tente de novo.");
const QString kSenhaNaoConfere =
    u("O código do operador ou a senha de WebService não conferem. Lembre: a senha de WebService é diferente da senha "
      "do site do SPC (peça à CDL, se ainda não tem).");
const QString kBloqueado =
    u("O operador está BLOQUEADO no SPC. Em geral é por tentativas com a senha errada (por exemplo, a senha do site no "
      "lugar da senha de WebService). Peça à CDL para desbloquear o operador e, se ainda não tem, para criar a senha de "
      "WebService. Não tente de novo antes disso.");

QString semAcessoAoProduto()
{
    return u("Este operador não tem acesso ao produto configurado. Confira o código do produto com a CDL (")
        + ConsultaCredito::programa().ondeConfigurar + u(").");
}

QString composta(const QString &amigavel, const QString &bruta)
{
    return amigavel + u("\n\n(O SPC respondeu: \"") + bruta + u("\")");
}

QString recusado(int status)
{
    return u("O SPC recusou o acesso (código %1): o código do operador ou a senha de WebService não conferem, ou o "
             "operador não tem acesso por WebService. A senha de WebService é diferente da senha do site; peça à CDL, "
             "se ainda não tem.")
        .arg(status);
}

QString foraDoAr(int status)
{
    return u("O SPC está fora do ar ou com problema (código %1). Tente de novo em alguns minutos.").arg(status);
}

QString inesperado(int status)
{
    return u("O SPC não respondeu como esperado (código %1).").arg(status);
}

const QString kNenhumProduto = u("O SPC não mostrou nenhum produto liberado para este operador. Fale com a CDL.");

// The envelope as the bureau expects it, written out by hand.
const QByteArray kEnvelope =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:wsa=\"http://www.w3.org/2005/08/addressing\"><soapenv:Header><wsa:Action>"
    "http://webservice.consulta.spcjava.spcbrasil.org/consultaWebService/listarProdutosRequest"
    "</wsa:Action></soapenv:Header><soapenv:Body/></soapenv:Envelope>";

Config configPadrao(const QString &ambiente = QStringLiteral("producao"))
{
    Config c;
    c.operador = QStringLiteral("OPER01");
    c.produtoPf = QStringLiteral("227");
    c.produtoPj = QStringLiteral("243");
    c.ambiente = ambiente;
    return c;
}

struct SaidaConsulta {
    int chamadas = 0;
    Resultado resultado;
    QByteArray bruto;
};

struct SaidaProdutos {
    int chamadas = 0;
    QList<Produto> produtos;
    QString erro;
};

QStringList comoTexto(const QList<Produto> &produtos)
{
    QStringList l;
    for (const Produto &p : produtos)
        l << p.codigo + QLatin1Char('|') + p.nome;
    return l;
}

QByteArray basico(const QByteArray &credencial)
{
    return "Basic " + credencial.toBase64();
}

} // namespace

class TestRequisicoes : public QObject
{
    Q_OBJECT

    QNetworkAccessManager *rede_ = nullptr;
    BureauFalso *producao_ = nullptr;
    BureauFalso *treinamento_ = nullptr;

    std::shared_ptr<SaidaConsulta> consultar(const Config &config, const QString &tipo, const QString &documento,
                                             QByteArray senha = kSenha)
    {
        auto saida = std::make_shared<SaidaConsulta>();
        ConsultaCredito::consultar(rede_, config, tipo, documento, senha,
                                   [saida](const Resultado &r, const QByteArray &bruto) {
                                       ++saida->chamadas;
                                       saida->resultado = r;
                                       saida->bruto = bruto;
                                   });
        return saida;
    }

    std::shared_ptr<SaidaProdutos> listar(const Config &config, QByteArray senha = kSenha)
    {
        auto saida = std::make_shared<SaidaProdutos>();
        ConsultaCredito::listarProdutos(rede_, config, senha, [saida](const QList<Produto> &p, const QString &erro) {
            ++saida->chamadas;
            saida->produtos = p;
            saida->erro = erro;
        });
        return saida;
    }

    // An origin where nothing listens: a port that was free a moment ago.
    QUrl origemMorta()
    {
        BureauFalso temporario;
        if (!temporario.iniciar())
            return QUrl();
        const QUrl origem = temporario.origem();
        temporario.parar();
        return origem;
    }

private Q_SLOTS:
    void initTestCase()
    {
        anterior = qInstallMessageHandler(gravarMensagem);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(anterior);
    }

    void init()
    {
        mensagensGravadas().clear();
        producao_ = new BureauFalso;
        treinamento_ = new BureauFalso;
        QVERIFY(producao_->iniciar());
        QVERIFY(treinamento_->iniciar());
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(producao_->origem(), treinamento_->origem()));
        rede_ = new QNetworkAccessManager;
    }

    void cleanup()
    {
        delete rede_;
        rede_ = nullptr;
        delete producao_;
        delete treinamento_;
        producao_ = treinamento_ = nullptr;
        ConsultaCredito::usarOrigensReais();
        // Whatever the test did, no password and no credential ever reached the log.
        const QByteArray base64Estranha = QByteArray("OPER01:" + kSenhaEstranha).toBase64();
        for (const QString &m : std::as_const(mensagensGravadas())) {
            QVERIFY2(!m.contains(QString::fromUtf8(kSenha)), qPrintable(m));
            QVERIFY2(!m.toUtf8().contains(kSenhaEstranha.trimmed()), qPrintable(m));
            QVERIFY2(!m.contains(QLatin1String("Basic ")), qPrintable(m));
            QVERIFY2(!m.toUtf8().contains(base64Estranha), qPrintable(m));
        }
    }

    // --- origins ---------------------------------------------------------------------------

    void origensDeTeste_data()
    {
        QTest::addColumn<QString>("origem");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("ipv4 loopback") << "http://127.0.0.1:8080" << true;
        QTest::newRow("outro 127/8") << "https://127.45.6.7" << true;
        QTest::newRow("ipv6 loopback") << "http://[::1]:9000" << true;
        QTest::newRow("localhost") << "http://localhost:1234" << true;
        QTest::newRow("LOCALHOST") << "https://LOCALHOST" << true;
        QTest::newRow("barra final") << "http://127.0.0.1:8080/" << true;
        QTest::newRow("bureau real") << "https://servicos.spc.org.br" << false;
        QTest::newRow("rede privada") << "http://192.168.0.10:8080" << false;
        QTest::newRow("10/8") << "http://10.0.0.1" << false;
        QTest::newRow("qualquer endereco") << "http://0.0.0.0:8080" << false;
        QTest::newRow("nome que imita") << "http://127.0.0.1.exemplo.com" << false;
        QTest::newRow("localhost como sufixo") << "http://localhost.exemplo.com" << false;
        QTest::newRow("ipv6 publico") << "http://[2001:db8::1]" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::newRow("arquivo") << "file:///tmp/x" << false;
        QTest::newRow("com usuario") << "http://op:senha@127.0.0.1:8080" << false;
        QTest::newRow("com caminho") << "http://127.0.0.1:8080/outro" << false;
        QTest::newRow("com consulta") << "http://127.0.0.1:8080?x=1" << false;
        QTest::newRow("vazia") << "" << false;
        QTest::newRow("relativa") << "127.0.0.1:8080" << false;
    }

    void origensDeTeste()
    {
        QFETCH(QString, origem);
        QFETCH(bool, aceita);
        const QUrl url(origem);
        const QUrl boa(QStringLiteral("http://127.0.0.1:1"));
        ConsultaCredito::usarOrigensReais();

        QCOMPARE(ConsultaCredito::origemLocal(url), aceita);
        // Either side refused leaves both untouched.
        QCOMPARE(ConsultaCredito::usarOrigensDeTeste(url, boa), aceita);
        QCOMPARE(ConsultaCredito::usarOrigensDeTeste(boa, url), aceita);
        if (!aceita) {
            QCOMPARE(ConsultaCredito::origemDe(QStringLiteral("producao")),
                     QUrl(QString::fromLatin1(ConsultaCredito::Origens::producao)));
            QCOMPARE(ConsultaCredito::origemDe(QStringLiteral("treinamento")),
                     QUrl(QString::fromLatin1(ConsultaCredito::Origens::treinamento)));
        } else {
            QCOMPARE(ConsultaCredito::origemDe(QStringLiteral("producao")).host(), boa.host());
            QCOMPARE(ConsultaCredito::origemDe(QStringLiteral("treinamento")).host(), url.host());
        }
    }

    void origensReais()
    {
        ConsultaCredito::usarOrigensReais();
        QCOMPARE(ConsultaCredito::origemDe(QStringLiteral("producao")), QUrl(QStringLiteral("https://servicos.spc.org.br")));
        for (const QString &outro : {QStringLiteral("treinamento"), QStringLiteral("Producao"), QString(),
                                     QStringLiteral("producao ")})
            QCOMPARE(ConsultaCredito::origemDe(outro), QUrl(QStringLiteral("https://treina.spc.org.br")));

        QVERIFY(ConsultaCredito::usarOrigensDeTeste(producao_->origem(), treinamento_->origem()));
        QCOMPARE(ConsultaCredito::origemDe(QStringLiteral("producao")), producao_->origem());
        ConsultaCredito::usarOrigensReais();
        QCOMPARE(ConsultaCredito::origemDe(QStringLiteral("producao")), QUrl(QStringLiteral("https://servicos.spc.org.br")));
    }

    // --- the credit query on the wire -------------------------------------------------------

    void consultaNoFio_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("produtoPf");
        QTest::addColumn<QString>("produtoPj");
        QTest::addColumn<QByteArray>("corpo");

        QTest::newRow("cpf com pontuacao") << "F" << "529.982.247-25" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"227","documentoConsumidor":"52998224725","tipoConsumidor":"F"})");
        QTest::newRow("cnpj com pontuacao") << "J" << "11.222.333/0001-81" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"243","documentoConsumidor":"11222333000181","tipoConsumidor":"J"})");
        QTest::newRow("j minusculo vale F") << "j" << "11222333000181" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"227","documentoConsumidor":"11222333000181","tipoConsumidor":"F"})");
        QTest::newRow("tipo vazio vale F") << "" << "52998224725" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"227","documentoConsumidor":"52998224725","tipoConsumidor":"F"})");
        QTest::newRow("outro tipo vale F") << "PJ" << "52998224725" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"227","documentoConsumidor":"52998224725","tipoConsumidor":"F"})");
        // A company's CNPJ keeps its letters, in capitals and without punctuation; a person's CPF has none.
        QTest::newRow("cnpj alfanumerico") << "J" << "12.ABC.345/01DE-35" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"243","documentoConsumidor":"12ABC34501DE35","tipoConsumidor":"J"})");
        QTest::newRow("cnpj alfanumerico em minusculas") << "J" << " 12.abc.345/01de-35 " << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"243","documentoConsumidor":"12ABC34501DE35","tipoConsumidor":"J"})");
        QTest::newRow("letras fora de a-z nao entram") << "J" << "12.ÁBÇ.345/01DE-35" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"243","documentoConsumidor":"12B34501DE35","tipoConsumidor":"J"})");
        QTest::newRow("pessoa com letras perde as letras") << "F" << "529.982.247-25x" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"227","documentoConsumidor":"52998224725","tipoConsumidor":"F"})");
        QTest::newRow("j minusculo com letras vale F e perde as letras") << "j" << "12.ABC.345/01DE-35" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"227","documentoConsumidor":"123450135","tipoConsumidor":"F"})");
        QTest::newRow("codigo com zeros continua texto") << "F" << "52998224725" << "000123" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"000123","documentoConsumidor":"52998224725","tipoConsumidor":"F"})");
        QTest::newRow("codigo vazio") << "J" << "11222333000181" << "227" << ""
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"","documentoConsumidor":"11222333000181","tipoConsumidor":"J"})");
        QTest::newRow("documento vazio") << "F" << "" << "227" << "243"
            << QByteArray(R"({"codigoInsumoOpcional":[],"codigoProduto":"227","documentoConsumidor":"","tipoConsumidor":"F"})");
    }

    void consultaNoFio()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, documento);
        QFETCH(QString, produtoPf);
        QFETCH(QString, produtoPj);
        QFETCH(QByteArray, corpo);
        producao_->responder(BureauFalso::caminhoConsulta(), RespostaFalsa::json(200, Spc::pessoaSemRestricao()));

        Config config = configPadrao();
        config.produtoPf = produtoPf;
        config.produtoPj = produtoPj;
        QByteArray senha = kSenha;
        auto saida = std::make_shared<SaidaConsulta>();
        ConsultaCredito::consultar(rede_, config, tipo, documento, senha,
                                   [saida](const Resultado &, const QByteArray &) { ++saida->chamadas; });
        QVERIFY(senha.isEmpty());

        QVERIFY(producao_->esperarPedidos(1));
        const PedidoRecebido p = producao_->ultimo();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.alvo, QByteArray("/spcconsulta/recurso/consulta/padrao"));
        QCOMPARE(p.corpo, corpo);
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
        QCOMPARE(p.cabecalho("Accept"), QByteArray("application/json"));
        QCOMPARE(p.contarCabecalho("Authorization"), 1);
        QCOMPARE(p.cabecalho("Authorization"), basico("OPER01:" + kSenha));
        QCOMPARE(p.cabecalho("Content-Length"), QByteArray::number(corpo.size()));
        QCOMPARE(p.cabecalho("Host"), QByteArray("127.0.0.1:") + QByteArray::number(producao_->porta()));
        QTRY_COMPARE(saida->chamadas, 1);
        QCOMPARE(treinamento_->quantidade(), 0);
    }

    // Nothing but what Qt itself always sends and what the bureau needs.
    void cabecalhosCompletos()
    {
        producao_->responder(BureauFalso::caminhoConsulta(), RespostaFalsa::json(200, Spc::pessoaSemRestricao()));
        producao_->responder(BureauFalso::caminhoProdutos(), RespostaFalsa::xml(200, Spc::listaProdutosPadrao()));
        auto c = consultar(configPadrao(), QStringLiteral("F"), QStringLiteral("52998224725"));
        auto l = listar(configPadrao());
        QTRY_COMPARE(c->chamadas + l->chamadas, 2);

        const QSet<QByteArray> doQt{"host", "content-length", "connection", "accept-encoding", "accept-language",
                                    "user-agent"};
        for (const PedidoRecebido &p : producao_->pedidos()) {
            QSet<QByteArray> nomes;
            for (const auto &c : p.cabecalhos) {
                QVERIFY2(!nomes.contains(c.first.toLower()), c.first.constData());
                nomes.insert(c.first.toLower());
            }
            QSet<QByteArray> esperados = doQt;
            if (p.caminho == BureauFalso::caminhoConsulta())
                esperados += QSet<QByteArray>{"content-type", "accept", "authorization"};
            else
                esperados += QSet<QByteArray>{"content-type", "soapaction", "authorization"};
            QCOMPARE(nomes, esperados);
        }
    }

    void ambienteEscolheOrigem_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<bool>("producao");
        QTest::newRow("producao") << "producao" << true;
        QTest::newRow("treinamento") << "treinamento" << false;
        QTest::newRow("maiuscula") << "Producao" << false;
        QTest::newRow("vazio") << "" << false;
    }

    void ambienteEscolheOrigem()
    {
        QFETCH(QString, ambiente);
        QFETCH(bool, producao);
        for (BureauFalso *f : {producao_, treinamento_}) {
            f->responder(BureauFalso::caminhoConsulta(), RespostaFalsa::json(200, Spc::pessoaSemRestricao()));
            f->responder(BureauFalso::caminhoProdutos(), RespostaFalsa::xml(200, Spc::listaProdutosPadrao()));
        }
        auto c = consultar(configPadrao(ambiente), QStringLiteral("F"), QStringLiteral("52998224725"));
        auto l = listar(configPadrao(ambiente));
        QTRY_COMPARE(c->chamadas + l->chamadas, 2);
        BureauFalso *certo = producao ? producao_ : treinamento_;
        BureauFalso *errado = producao ? treinamento_ : producao_;
        QCOMPARE(certo->quantidade(), 2);
        QCOMPARE(errado->quantidade(), 0);
    }

    void autorizacao_data()
    {
        QTest::addColumn<bool>("listagem");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QByteArray>("senha");
        QTest::addColumn<QByteArray>("credencial");
        for (bool listagem : {false, true}) {
            const char *s = listagem ? "listagem: " : "consulta: ";
            auto linha = [&](const char *nome) -> QTestData & { return QTest::newRow(qPrintable(QString::fromLatin1(s) + QLatin1String(nome))); };
            linha("simples") << listagem << "OPER01" << kSenha << QByteArray("OPER01:" + kSenha);
            linha("operador aparado, senha intacta")
                << listagem << " \tOPER01  " << kSenhaEstranha << QByteArray("OPER01:" + kSenhaEstranha);
            linha("senha vazia") << listagem << "OPER01" << QByteArray() << QByteArray("OPER01:");
            linha("operador acentuado") << listagem << u("JOÃO") << QByteArray("x") << QByteArray("JO\xc3\x83O:x");
            // Lengths that need no padding, one and two padding characters.
            linha("resto 0") << listagem << "AB" << QByteArray("cdef") << QByteArray("AB:cdef");
            linha("resto 1") << listagem << "AB" << QByteArray("c") << QByteArray("AB:c");
            linha("resto 2") << listagem << "AB" << QByteArray("cd") << QByteArray("AB:cd");
        }
    }

    void autorizacao()
    {
        QFETCH(bool, listagem);
        QFETCH(QString, operador);
        QFETCH(QByteArray, senha);
        QFETCH(QByteArray, credencial);
        Config config = configPadrao();
        config.operador = operador;

        QByteArray daTela(senha.constData(), senha.size());  // the caller's own, unshared array
        if (listagem)
            ConsultaCredito::listarProdutos(rede_, config, daTela, nullptr);
        else
            ConsultaCredito::consultar(rede_, config, QStringLiteral("F"), QStringLiteral("52998224725"), daTela, nullptr);
        QVERIFY(daTela.isEmpty());

        QVERIFY(producao_->esperarPedidos(1));
        const QByteArray valor = producao_->ultimo().cabecalho("Authorization");
        QCOMPARE(valor, basico(credencial));
        QCOMPARE(QByteArray::fromBase64(valor.mid(6)), credencial);
    }

    // --- the product listing on the wire ----------------------------------------------------

    void listagemNoFio()
    {
        producao_->responder(BureauFalso::caminhoProdutos(), RespostaFalsa::xml(200, Spc::listaProdutosPadrao()));
        Config config = configPadrao();
        config.produtoPf.clear();  // only operator and environment matter
        QByteArray senha = kSenha;
        auto saida = std::make_shared<SaidaProdutos>();
        ConsultaCredito::listarProdutos(rede_, config, senha, [saida](const QList<Produto> &, const QString &) {
            ++saida->chamadas;
        });
        QVERIFY(senha.isEmpty());
        QVERIFY(producao_->esperarPedidos(1));
        const PedidoRecebido p = producao_->ultimo();
        QCOMPARE(p.metodo, QByteArray("POST"));
        QCOMPARE(p.alvo, QByteArray("/spc/remoting/ws/consulta/consultaWebService"));
        QCOMPARE(p.corpo, kEnvelope);
        QCOMPARE(p.cabecalho("Content-Type"), QByteArray("text/xml;charset=UTF-8"));
        QCOMPARE(p.cabecalho("SOAPAction"), QByteArray("\"\""));
        QCOMPARE(p.cabecalho("Authorization"), basico("OPER01:" + kSenha));
        QTRY_COMPARE(saida->chamadas, 1);
    }

    // --- credit query outcomes --------------------------------------------------------------

    void consultaComSucesso_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("restricao");
        QTest::addColumn<QString>("protocolo");
        QTest::newRow("sem restricao") << Spc::pessoaSemRestricao() << "F" << "MARIA DAS GRACAS SOUZA" << false << "1709658-4";
        QTest::newRow("com restricoes") << Spc::pessoaComRestricoes() << "F" << "JOSE CARLOS PEREIRA" << true << "1709660-1";
        QTest::newRow("empresa") << Spc::empresa() << "J" << "COMERCIO DE FERRAGENS MODELO LTDA" << false << "1709671-9";
        // Byte-exact passing: white space and member order the library would never produce itself.
        QByteArray solto = "{ \"result\" : {\n  \"return_object\": {\"resultado\": "
                           + QJsonDocument(Spc::resultadoPessoaSemRestricao()).toJson(QJsonDocument::Indented)
                           + "}}, \"zz\": 1, \"aa\": [ ] }\n";
        QTest::newRow("bytes soltos") << solto << "F" << "MARIA DAS GRACAS SOUZA" << false << "1709658-4";
    }

    void consultaComSucesso()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        QFETCH(bool, restricao);
        QFETCH(QString, protocolo);
        producao_->responder(BureauFalso::caminhoConsulta(), RespostaFalsa::json(200, corpo));
        auto saida = consultar(configPadrao(), tipo, QStringLiteral("52998224725"));
        QTRY_COMPARE(saida->chamadas, 1);
        QVERIFY(saida->resultado.ok);
        QCOMPARE(saida->resultado.mensagem, QString());
        QCOMPARE(saida->bruto, corpo);
        QCOMPARE(saida->resultado.nome, nome);
        QCOMPARE(saida->resultado.restricao, restricao);
        QCOMPARE(saida->resultado.protocolo, protocolo);
        QVERIFY(saida->resultado.data.isValid());
    }

    void consultaComFalha_data()
    {
        QTest::addColumn<RespostaFalsa>("resposta");
        QTest::addColumn<QString>("mensagem");

        QTest::newRow("401 texto do autenticador")
            << RespostaFalsa::texto(401, Spc::recusaAutenticacao())
            << composta(kSenhaNaoConfere, u("CS_AUT001.E1.2 - Senha invalida"));
        QTest::newRow("401 json")
            << RespostaFalsa::json(401, Spc::erro(u("Senha invalida")))
            << composta(kSenhaNaoConfere, u("Senha invalida"));
        QTest::newRow("401 vazio") << RespostaFalsa::texto(401, QByteArray()) << recusado(401);
        QTest::newRow("403 bloqueado")
            << RespostaFalsa::texto(403, Spc::recusaAutenticacao("CS_AUT001.E2 - Operador bloqueado"))
            << composta(kBloqueado, u("CS_AUT001.E2 - Operador bloqueado"));
        QTest::newRow("403 html") << RespostaFalsa::html(403, Spc::paginaHtml(403)) << recusado(403);
        QTest::newRow("404") << RespostaFalsa::texto(404, "Not Found") << u("O SPC respondeu: Not Found (código 404).");
        QTest::newRow("500 sem acesso ao produto")
            << RespostaFalsa::json(500, Spc::erro(u("CN_INT005.E4 - Operador nao possui acesso ao produto")))
            << composta(semAcessoAoProduto(), u("CN_INT005.E4 - Operador nao possui acesso ao produto"));
        QTest::newRow("200 com erro")
            << RespostaFalsa::json(200, Spc::erro(u("CN_INT005.E4 - Operador nao possui acesso ao produto")))
            << composta(semAcessoAoProduto(), u("CN_INT005.E4 - Operador nao possui acesso ao produto"));
        QTest::newRow("500 outro erro")
            << RespostaFalsa::json(500, Spc::erro(u("Falha interna ao processar")))
            << u("O SPC respondeu: Falha interna ao processar (código 500).");
        QTest::newRow("503 html") << RespostaFalsa::html(503, Spc::paginaHtml(503)) << foraDoAr(503);
        QTest::newRow("200 nao json") << RespostaFalsa::texto(200, "OK") << inesperado(200);
        QTest::newRow("200 sem resultado")
            << RespostaFalsa::json(200, R"({"result":{"return_object":{}}})") << inesperado(200);
        RespostaFalsa redirecao = RespostaFalsa::texto(302, QByteArray());
        redirecao.cabecalhos << qMakePair(QByteArray("Location"), QByteArray("/outro"));
        QTest::newRow("302 nao seguido") << redirecao << inesperado(302);
    }

    void consultaComFalha()
    {
        QFETCH(RespostaFalsa, resposta);
        QFETCH(QString, mensagem);
        producao_->responder(BureauFalso::caminhoConsulta(), resposta);
        auto saida = consultar(configPadrao(), QStringLiteral("F"), QStringLiteral("52998224725"));
        QTRY_COMPARE(saida->chamadas, 1);
        QVERIFY(!saida->resultado.ok);
        QCOMPARE(saida->resultado.mensagem, mensagem);
        QVERIFY(saida->bruto.isEmpty());
        QCOMPARE(producao_->quantidade(), 1);
        // An HTTP answer is not a network failure: nothing is logged.
        for (const QString &m : std::as_const(mensagensGravadas()))
            QVERIFY2(!m.startsWith(QLatin1String("[ConsultaCredito]")), qPrintable(m));
    }

    // A redirect must not carry the credentials anywhere, not even to another local server.
    void redirecionamentoNaoSeguido()
    {
        RespostaFalsa redirecao = RespostaFalsa::texto(307, QByteArray());
        const QByteArray destino = treinamento_->origem().toEncoded() + BureauFalso::caminhoConsulta();
        redirecao.cabecalhos << qMakePair(QByteArray("Location"), destino);
        producao_->responder(BureauFalso::caminhoConsulta(), redirecao);
        producao_->responder(BureauFalso::caminhoProdutos(), redirecao);
        treinamento_->responder(BureauFalso::caminhoConsulta(), RespostaFalsa::json(200, Spc::pessoaSemRestricao()));
        auto c = consultar(configPadrao(), QStringLiteral("F"), QStringLiteral("52998224725"));
        auto l = listar(configPadrao());
        QTRY_COMPARE(c->chamadas + l->chamadas, 2);
        QVERIFY(!c->resultado.ok);
        QCOMPARE(c->resultado.mensagem, inesperado(307));
        QVERIFY(l->produtos.isEmpty());
        QCOMPARE(l->erro, inesperado(307));
        QCOMPARE(treinamento_->quantidade(), 0);
    }

    void semResposta_data()
    {
        QTest::addColumn<bool>("servidorParado");
        QTest::newRow("ninguem escutando") << true;
        QTest::newRow("conexao fechada sem resposta") << false;
    }

    void semResposta()
    {
        QFETCH(bool, servidorParado);
        if (servidorParado) {
            const QUrl morta = origemMorta();
            QVERIFY(morta.isValid());
            QVERIFY(ConsultaCredito::usarOrigensDeTeste(morta, morta));
        } else {
            producao_->responder(BureauFalso::caminhoConsulta(), RespostaFalsa::fecharSemResponder());
            producao_->responder(BureauFalso::caminhoProdutos(), RespostaFalsa::fecharSemResponder());
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[ConsultaCredito\\] rede: \\S")));
        auto c = consultar(configPadrao(), QStringLiteral("F"), QStringLiteral("52998224725"));
        QTRY_COMPARE(c->chamadas, 1);
        QVERIFY(!c->resultado.ok);
        QCOMPARE(c->resultado.mensagem, kSemConexao);
        QVERIFY(c->bruto.isEmpty());

        const QStringList linhas = mensagensGravadas().filter(QStringLiteral("[ConsultaCredito]"));
        QCOMPARE(linhas.size(), 1);
        QVERIFY(linhas.first().startsWith(QLatin1String("[ConsultaCredito] rede: ")));

        auto l = listar(configPadrao());
        QTRY_COMPARE(l->chamadas, 1);
        QVERIFY(l->produtos.isEmpty());
        QCOMPARE(l->erro, kSemConexao);
    }

    // --- product listing outcomes -----------------------------------------------------------

    void listagem_data()
    {
        QTest::addColumn<RespostaFalsa>("resposta");
        QTest::addColumn<QStringList>("produtos");
        QTest::addColumn<QString>("erro");

        QTest::newRow("lista do operador")
            << RespostaFalsa::xml(200, Spc::listaProdutosPadrao())
            << QStringList{u("227|SPC MIX MAIS"), u("243|SPC + SERASA PJ"), u("12|SPC BRASIL")} << QString();
        QTest::newRow("sem codigo cai, sem nome fica, ordem e repetidos mantidos")
            << RespostaFalsa::xml(200, Spc::listaProdutosXml({
                   Spc::produto(u("500"), u("SEM CODIGO"), false, true),
                   Spc::produto(u("  15 "), u("  SPC   SCORE  "), true, true),
                   Spc::produto(u(""), u("CODIGO VAZIO"), true, true),
                   Spc::produto(u("   "), u("CODIGO EM BRANCO"), true, true),
                   Spc::produto(u("301"), u(""), true, false),
                   Spc::produto(u("15"), u("OUTRA VEZ"), true, true),
               }))
            << QStringList{u("15|SPC   SCORE"), u("301|"), u("15|OUTRA VEZ")} << QString();
        QTest::newRow("filhos de parametro nao contam")
            << RespostaFalsa::xml(200, Spc::listaProdutosXml({
                   "<produto><codigo>9</codigo><nome>PRINCIPAL</nome>"
                   "<parametro><codigo>DOC</codigo><nome>DOCUMENTO</nome></parametro></produto>",
               }))
            << QStringList{u("9|PRINCIPAL")} << QString();
        QTest::newRow("lista vazia") << RespostaFalsa::xml(200, Spc::listaProdutosXml({})) << QStringList() << kNenhumProduto;
        QTest::newRow("xml cortado conta o que leu")
            << RespostaFalsa::xml(200, Spc::listaProdutosXml({Spc::produto(u("227"), u("SPC MIX MAIS"))}).left(500))
            << QStringList{u("227|SPC MIX MAIS")} << QString();
        QByteArray comFalta = Spc::listaProdutos({{u("227"), u("SPC MIX MAIS")}});
        comFalta.replace("</ns2:produtos>", "</ns2:produtos><faultstring>Erro ao listar produtos</faultstring>");
        QTest::newRow("200 com produtos e falta")
            << RespostaFalsa::xml(200, comFalta) << QStringList()
            << u("O SPC respondeu: Erro ao listar produtos (código 200).");
        QTest::newRow("falta sem acesso ao produto")
            << RespostaFalsa::xml(500, Spc::faltaSoap(u("CN_INT005.E4 - Operador nao possui acesso ao produto")))
            << QStringList() << composta(semAcessoAoProduto(), u("CN_INT005.E4 - Operador nao possui acesso ao produto"));
        QTest::newRow("falta de senha")
            << RespostaFalsa::xml(500, Spc::faltaSoap(u("CS_AUT001.E1.2 - Senha inválida")))
            << QStringList() << composta(kSenhaNaoConfere, u("CS_AUT001.E1.2 - Senha inválida"));
        QTest::newRow("falta sem palavra chave")
            << RespostaFalsa::xml(500, Spc::faltaSoap(u("Erro inesperado no servico")))
            << QStringList() << u("O SPC respondeu: Erro inesperado no servico (código 500).");
        QTest::newRow("401 texto puro, primeira linha")
            << RespostaFalsa::texto(401, "  CS_AUT001.E1.2 - Senha invalida  \r\nDetalhes: tentativa 2\r\n")
            << QStringList() << composta(kSenhaNaoConfere, u("CS_AUT001.E1.2 - Senha invalida"));
        QTest::newRow("401 vazio") << RespostaFalsa::texto(401, QByteArray()) << QStringList() << recusado(401);
        QTest::newRow("403 texto longo demais")
            << RespostaFalsa::texto(403, "Senha invalida " + QByteArray(500, 'x')) << QStringList() << recusado(403);
        QTest::newRow("404 texto") << RespostaFalsa::texto(404, "Not Found") << QStringList()
                                   << u("O SPC respondeu: Not Found (código 404).");
        QTest::newRow("503 html") << RespostaFalsa::html(503, Spc::paginaHtml(503)) << QStringList() << foraDoAr(503);
        // A 200 that is no listing at all is not a listing without products.
        QTest::newRow("200 texto puro") << RespostaFalsa::texto(200, "Senha invalida") << QStringList()
                                        << u("O SPC não respondeu como esperado (código 200).");
    }

    void listagem()
    {
        QFETCH(RespostaFalsa, resposta);
        QFETCH(QStringList, produtos);
        QFETCH(QString, erro);
        producao_->responder(BureauFalso::caminhoProdutos(), resposta);
        auto saida = listar(configPadrao());
        QTRY_COMPARE(saida->chamadas, 1);
        QCOMPARE(comoTexto(saida->produtos), produtos);
        QCOMPARE(saida->erro, erro);
    }

    // --- several requests, no callback, the training handler --------------------------------

    // Each completion only touches its own callback, whatever order the answers come in.
    void pedidosSimultaneos()
    {
        producao_->tratar(BureauFalso::caminhoConsulta(), [](const PedidoRecebido &p) {
            RespostaFalsa r = Spc::respostaDeTreinamento(p);
            if (p.corpo.contains(Spc::cpfComRestricoes))
                r.atrasoMs = 300;  // the first one sent comes back last
            return r;
        });
        auto lenta = consultar(configPadrao(), QStringLiteral("F"), QString::fromLatin1(Spc::cpfComRestricoes));
        auto rapida = consultar(configPadrao(), QStringLiteral("J"), QString::fromLatin1(Spc::cnpjEmpresa));
        QTRY_COMPARE(rapida->chamadas, 1);
        QCOMPARE(lenta->chamadas, 0);
        QTRY_COMPARE(lenta->chamadas, 1);
        QCOMPARE(rapida->chamadas, 1);
        QCOMPARE(lenta->resultado.nome, u("JOSE CARLOS PEREIRA"));
        QVERIFY(lenta->resultado.restricao);
        QCOMPARE(rapida->resultado.documento, QString::fromLatin1(Spc::cnpjEmpresa));
        QVERIFY(!rapida->resultado.restricao);
    }

    void semRetornoNaoQuebra()
    {
        producao_->responder(BureauFalso::caminhoConsulta(), RespostaFalsa::json(200, Spc::pessoaSemRestricao()));
        producao_->responder(BureauFalso::caminhoProdutos(), RespostaFalsa::xml(200, Spc::listaProdutosPadrao()));
        QByteArray s1 = kSenha, s2 = kSenha;
        QPointer<QNetworkAccessManager> rede(rede_);
        ConsultaCredito::consultar(rede_, configPadrao(), QStringLiteral("F"), QStringLiteral("1"), s1, nullptr);
        ConsultaCredito::listarProdutos(rede_, configPadrao(), s2, nullptr);
        QVERIFY(s1.isEmpty() && s2.isEmpty());
        QVERIFY(producao_->esperarPedidos(2));
        // The replies finish and delete themselves without a callback to call.
        QTRY_VERIFY(rede_->findChildren<QNetworkReply *>().isEmpty());
    }

    // A caller without a network manager still gets its password wiped and one answer, later.
    void semGerenteDeRede()
    {
        QByteArray s1 = kSenha, s2 = kSenha;
        int chamadas = 0;
        Resultado resultado;
        QString erro;
        ConsultaCredito::consultar(nullptr, configPadrao(), QStringLiteral("F"), QStringLiteral("52998224725"), s1,
                                   [&](const Resultado &r, const QByteArray &) { ++chamadas; resultado = r; });
        ConsultaCredito::listarProdutos(nullptr, configPadrao(), s2, [&](const QList<Produto> &, const QString &e) {
            ++chamadas;
            erro = e;
        });
        QVERIFY(s1.isEmpty() && s2.isEmpty());
        QCOMPARE(chamadas, 0);
        QTRY_COMPARE(chamadas, 2);
        QCOMPARE(resultado.mensagem, kSemConexao);
        QCOMPARE(erro, kSemConexao);
        QCOMPARE(producao_->quantidade() + treinamento_->quantidade(), 0);
    }

    void respostaDeTreinamento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<bool>("restricao");
        QTest::addColumn<QString>("nome");
        QTest::newRow("cpf limpo") << "F" << "529.982.247-25" << false << "MARIA DAS GRACAS SOUZA";
        QTest::newRow("cpf com restricoes") << "F" << "111.444.777-35" << true << "JOSE CARLOS PEREIRA";
        QTest::newRow("outro cpf") << "F" << "123.456.789-09" << false << "MARIA DAS GRACAS SOUZA";
        QTest::newRow("empresa") << "J" << "11.222.333/0001-81" << false << "COMERCIO DE FERRAGENS MODELO LTDA";
    }

    // The fake bureau takes a CNPJ only as the bureau does (14 characters, capitals, letters only in the
    // first 12): an alphanumeric one gets the new company, one that lost its letters gets an error.
    void respostaDeTreinamentoAoCnpj_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("nome");
        QTest::newRow("numerico") << "11222333000181" << 200 << "COMERCIO DE FERRAGENS MODELO LTDA";
        QTest::newRow("alfanumerico") << "12ABC34501DE35" << 200 << "NOVA ERA SOLUCOES DIGITAIS LTDA";
        QTest::newRow("sem as letras") << "123450135" << 400 << "";
        QTest::newRow("em minusculas") << "12abc34501de35" << 400 << "";
        QTest::newRow("pontuado") << "12.ABC.345/01DE-35" << 400 << "";
        QTest::newRow("letra no fim") << "12ABC34501DE3A" << 400 << "";
    }
    void respostaDeTreinamentoAoCnpj()
    {
        QFETCH(QString, documento);
        QFETCH(int, status);
        QFETCH(QString, nome);
        PedidoRecebido p;
        p.metodo = "POST";
        p.caminho = BureauFalso::caminhoConsulta();
        p.corpo = QJsonDocument(QJsonObject{{QStringLiteral("documentoConsumidor"), documento},
                                            {QStringLiteral("tipoConsumidor"), QStringLiteral("J")}})
                      .toJson(QJsonDocument::Compact);
        const RespostaFalsa r = Spc::respostaDeTreinamento(p);
        QCOMPARE(r.status, status);
        const Resultado resultado = ConsultaCredito::interpretar(r.status, r.corpo);
        QCOMPARE(resultado.ok, status == 200);
        QCOMPARE(resultado.nome, nome);
        if (resultado.ok)
            QCOMPARE(resultado.documento, documento);
        else
            QVERIFY2(resultado.mensagem.contains(QStringLiteral("CNPJ invalido")), qPrintable(resultado.mensagem));
    }

    // Through the request: typed in small letters with punctuation, the fake still recognises the company.
    void consultaDoCnpjAlfanumerico()
    {
        treinamento_->tratarTodos(Spc::respostaDeTreinamento);
        auto c = consultar(configPadrao(QStringLiteral("treinamento")), QStringLiteral("J"),
                           QStringLiteral("12.abc.345/01de-35"));
        QTRY_COMPARE(c->chamadas, 1);
        QVERIFY2(c->resultado.ok, qPrintable(c->resultado.mensagem));
        QCOMPARE(c->resultado.nome, u("NOVA ERA SOLUCOES DIGITAIS LTDA"));
        QCOMPARE(c->resultado.documento, QString::fromLatin1(Spc::cnpjAlfanumerico));
        QCOMPARE(c->bruto, Spc::empresaNova());
    }

    void respostaDeTreinamento()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, documento);
        QFETCH(bool, restricao);
        QFETCH(QString, nome);
        treinamento_->tratarTodos(Spc::respostaDeTreinamento);
        auto c = consultar(configPadrao(QStringLiteral("treinamento")), tipo, documento);
        auto l = listar(configPadrao(QStringLiteral("treinamento")));
        QTRY_COMPARE(c->chamadas + l->chamadas, 2);
        QVERIFY(c->resultado.ok);
        QCOMPARE(c->resultado.restricao, restricao);
        QCOMPARE(c->resultado.nome, nome);
        QString digitos = documento;
        digitos.remove(QRegularExpression(QStringLiteral("\\D")));
        QCOMPARE(c->resultado.documento, digitos);
        QCOMPARE(l->produtos.size(), 3);
        QCOMPARE(l->erro, QString());
    }
};

QTEST_GUILESS_MAIN(TestRequisicoes)
#include "test_requisicoes.moc"

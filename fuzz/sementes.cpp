// Writes the first corpus of every fuzz target from the tests' own fixtures: the answers the
// fake bureau and the fake download site serve, the stored test data, and the documents the
// check-digit and mask tests type.
#include "cadastro/ativacao_regras.h"
#include "login/auth_sistema.h"
#include "formato/resposta_guardada.h"
#include "respostas_spc.h"
#include "servico_falso.h"
#include "site_download_falso.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUuid>

#include <cstdio>

namespace {

// Corpora root taken from the first argument; main sets it before any write, and each target's
// seeds go in a subfolder named after it.
QString g_saida;

// The file name is the SHA-1 hex of the content, so the same input written twice lands in one
// file; a file that cannot be opened is skipped silently.
void gravar(const QString &alvo, const QByteArray &dados)
{
    const QString pasta = g_saida + QLatin1Char('/') + alvo;
    QDir().mkpath(pasta);
    QFile f(pasta + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha1).toHex()));
    if (f.open(QIODevice::WriteOnly))
        f.write(dados);
}

// An unreadable fixture yields an empty seed instead of stopping the run.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two bytes that the interpretation target reads as this status (see fuzz_comum.h).
QByteArray prefixo(int status)
{
    // Must stay equal to the table in Fuzz::status, in the same order: the index becomes the first
    // byte, and the second byte is ignored on that branch.
    static const int comuns[] = {0, 200, 401, 403, 404, 500, 503, 400, 302, 204};
    for (int i = 0; i < int(sizeof(comuns) / sizeof(comuns[0])); ++i) {
        if (comuns[i] == status)
            return QByteArray(1, char(i)) + QByteArray(1, '\0');
    }
    // Any other status up to 999: the target reads it from two bytes as (a*256 + b) % 1000, a >= 10.
    const int v = status + 3000;
    // Adding 3000 pushes the high byte to at least 11, past the table. Example: 422 becomes 3422,
    // written as bytes 13 and 94; 13·256+94 = 3422, and 3422 % 1000 = 422.
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xff));
}

// Every quoted literal of a test source: the documents the tests type.
QList<QByteArray> literais(const QString &caminho)
{
    QList<QByteArray> saida;
    // Only 1 to 40 characters with no quote or backslash, so escaped and long strings are skipped;
    // just the text inside the quotes is kept.
    static const QRegularExpression aspas(QStringLiteral("\"([^\"\\\\]{1,40})\""));
    auto it = aspas.globalMatch(QString::fromUtf8(ler(caminho)));
    while (it.hasNext())
        saida << it.next().captured(1).toUtf8();
    return saida;
}

// One call to the fake maker's service; its status and body, as the fuzz target reads them.
QByteArray chamar(QNetworkAccessManager &rede, const QUrl &origem, const QByteArray &metodo, const QByteArray &caminho,
                  const QByteArray &corpo, const QString &token, const QString &instalacao)
{
    QUrl url = origem;
    url.setPath(QString::fromLatin1(caminho));
    QNetworkRequest pedido(url);
    pedido.setRawHeader("X-Instalacao", instalacao.toLatin1());
    if (!token.isEmpty())
        pedido.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *resposta = rede.sendCustomRequest(pedido, metodo, corpo);
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // Waits in a local event loop until the reply finishes, so the calls run in order and each
    // sees the state the previous one left in the service.
    laco.exec();
    // A reply without an HTTP status, such as a refused connection, gives 0, which prefixo maps to
    // table entry 0.
    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = resposta->readAll();
    resposta->deleteLater();
    // Two status bytes, then the body: the layout fuzz_servico reads.
    return prefixo(status) + bytes;
}

// A session with the tests' fake maker's service: registration, a refused and a repeated one, the
// e-mail status, a wrong code, resends up to the limit, a profile update; and the error replies
// the tests pick.
void respostasDoServico()
{
    Testes::ServicoFalso servico;
    // If the fake service cannot start, the "servico" corpus gets no seeds and the rest still
    // runs.
    if (!servico.iniciar())
        return;
    // Three resend calls below go one past this limit.
    servico.limiteReenvios = 2;
    QNetworkAccessManager rede;
    const QString instalacao = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Ativacao::Cadastro cadastro{QStringLiteral("Maria Souza"), QStringLiteral("maria@exemplo.com.br"),
                                      QStringLiteral("Lages"), QStringLiteral("SC")};
    const QByteArray corpo = QJsonDocument(AtivacaoRegras::corpoDoCadastro(cadastro, QStringLiteral("ABCDEFGH2345"),
                                                                           QDateTime::currentDateTime()))
                                 .toJson(QJsonDocument::Compact);
    QList<QByteArray> respostas;
    const QByteArray registro = chamar(rede, servico.origem(), "POST", Testes::ServicoFalso::caminhoInstalacoes(),
                                       corpo, QString(), instalacao);
    respostas << registro;
    // The token comes from the first registration, with the two prefix bytes skipped; if the reply
    // had none, later calls go out without an Authorization header.
    const QString token = QJsonDocument::fromJson(registro.mid(2)).object().value(QStringLiteral("token")).toString();
    respostas << chamar(rede, servico.origem(), "POST", Testes::ServicoFalso::caminhoInstalacoes(), corpo, QString(), instalacao);
    // A body with an empty name, a bad e-mail and the wrong type for the terms, for a refused
    // registration.
    respostas << chamar(rede, servico.origem(), "POST", Testes::ServicoFalso::caminhoInstalacoes(),
                        R"({"nome":"","email":"x","aceite_termos":{}})", QString(), instalacao);
    respostas << chamar(rede, servico.origem(), "GET", Testes::ServicoFalso::caminhoEmail(), {}, token, instalacao);
    // A fixed wrong code, sent before any resend.
    respostas << chamar(rede, servico.origem(), "POST", Testes::ServicoFalso::caminhoConfirmar(), R"({"codigo":"000000"})",
                        token, instalacao);
    for (int i = 0; i < 3; ++i)
        respostas << chamar(rede, servico.origem(), "POST", Testes::ServicoFalso::caminhoReenviar(), "{}", token, instalacao);
    respostas << chamar(rede, servico.origem(), "PUT", Testes::ServicoFalso::caminhoCadastro(),
                        QJsonDocument(AtivacaoRegras::corpoDaAtualizacao(cadastro)).toJson(QJsonDocument::Compact), token,
                        instalacao);
    // Read after the resends and the update, so this is the code from the last e-mail the service
    // sent.
    const QString codigo = servico.ultimoEmail().codigo;
    respostas << chamar(rede, servico.origem(), "POST", Testes::ServicoFalso::caminhoConfirmar(),
                        QJsonDocument(QJsonObject{{QStringLiteral("codigo"), codigo}}).toJson(QJsonDocument::Compact), token,
                        instalacao);
    respostas << chamar(rede, servico.origem(), "GET", Testes::ServicoFalso::caminhoEmail(), {}, token, instalacao);
    // A token the service never issued.
    respostas << chamar(rede, servico.origem(), "GET", Testes::ServicoFalso::caminhoEmail(), {}, QStringLiteral("outro"), instalacao);
    // Replies built directly by the tests, never sent over the network, get the same status
    // prefix.
    for (const Testes::RespostaFalsa &r :
         {Testes::ServicoFalso::erro(422, "cadastro_invalido", {{QStringLiteral("campos"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("curto demais")}}}}),
          Testes::ServicoFalso::erro(429, "muitos_reenvios", {{QStringLiteral("tentar_depois_em"), QStringLiteral("2026-12-13T18:30:00Z")}}),
          Testes::ServicoFalso::erro(500, "falha_interna", {{QStringLiteral("detalhes"), QStringLiteral("banco fora")}}),
          Testes::ServicoFalso::semCorpo(503)})
        respostas << prefixo(r.status) + r.corpo;
    for (const QByteArray &r : std::as_const(respostas))
        gravar(QStringLiteral("servico"), r);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exactly two arguments are required; anything else prints the usage and exits with 2.
    if (argc != 3) {
        std::fprintf(stderr, "uso: sementes <pasta dos corpora> <raiz das fontes>\n");
        return 2;
    }
    g_saida = QString::fromLocal8Bit(argv[1]);
    const QString raiz = QString::fromLocal8Bit(argv[2]);
    using namespace Testes::RespostasSpc;

    // Pairs of status and body, including bodies that arrive with error statuses, an empty body
    // with 401 and status 0 with nothing.
    const QList<QPair<int, QByteArray>> respostas{
        {200, pessoaSemRestricao()},
        {200, pessoaComRestricoes()},
        {200, empresa()},
        {200, ler(raiz + QStringLiteral("/tests/consulta_credito/dados/resposta_rica.json"))},
        {200, erro(QStringLiteral("Produto invalido"))},
        {500, erro(QStringLiteral("Operador bloqueado"))},
        {401, recusaAutenticacao()},
        {401, QByteArray()},
        {503, paginaHtml(503)},
        {404, R"({"message":"Not Found"})"},
        {0, QByteArray()},
    };
    for (const auto &r : respostas) {
        gravar(QStringLiteral("interpretacao"), prefixo(r.first) + r.second);
        // Only answers with status 200 feed the report and stored-answer seeds, since the report
        // target always interprets with 200.
        if (r.first == 200) {
            // The record's texts, a NUL, then the stored answer.
            gravar(QStringLiteral("relatorio"), QByteArray("Maria <b>&|52998224725|F|127|treinamento|123-4|2024-03-05|"
                                                           "verbal|caixa|2024-03-05 14:07:00")
                                                    + '\0' + r.second);
            // Only five fields: the missing ones come out empty in the target.
            gravar(QStringLiteral("relatorio"), QByteArray("ACME|11222333000181|J|128|producao") + '\0' + r.second);
            // The first byte picks the target's branch by its value mod 3: 0 the column text, 1
            // the raw compressed bytes the target Base64-encodes itself, 2 plain bytes for the
            // round trip.
            for (int modo = 0; modo < 3; ++modo) {
                gravar(QStringLiteral("resposta_guardada"),
                       QByteArray(1, char(modo))
                           + (modo == 0   ? RespostaGuardada::codificar(r.second).toLatin1()
                              : modo == 1 ? qCompress(r.second, 9)
                                          : r.second));
            }
        }
    }

    gravar(QStringLiteral("listagem"), listaProdutosPadrao());
    gravar(QStringLiteral("listagem"), faltaSoap(QStringLiteral("Operador nao possui acesso ao sistema")));
    gravar(QStringLiteral("listagem"), listaProdutosXml({produto(QStringLiteral("127"), QStringLiteral("SPC MIX")),
                                                         produto(QStringLiteral(""), QStringLiteral("sem código")),
                                                         produto(QStringLiteral("128"), QString(), true, false),
                                                         produto(QStringLiteral("129"), QStringLiteral("x"), false, true)}));
    // Cut to 120 bytes so that the reader meets unfinished XML.
    gravar(QStringLiteral("listagem"), listaProdutosXml({produto(QStringLiteral("1"), QStringLiteral("a"))}).left(120));

    // Versions around the 1.0.0 the version target claims to run.
    for (const QString &versao : {QStringLiteral("1.0.1"), QStringLiteral("0.9"), QStringLiteral("1.0.0.1"), QStringLiteral("2.0-beta")})
        gravar(QStringLiteral("versao"), Testes::documentoVersao(QStringLiteral("tarvela"), versao, QStringLiteral("Novidades")));
    // The name differs from the target's "tarvela" only in case.
    gravar(QStringLiteral("versao"), Testes::documentoVersao(QStringLiteral("Tarvela"), QStringLiteral("9.0")));
    gravar(QStringLiteral("versao"), Testes::documentoVersao(QStringLiteral("tarvela"), QStringLiteral("9.0"), QString(),
                                                             QStringLiteral("linux")));

    // Every short literal of these tests becomes a seed, document or not.
    QList<QByteArray> documentos = literais(raiz + QStringLiteral("/tests/app/test_fmt_validacao.cpp"));
    documentos += literais(raiz + QStringLiteral("/tests/app/test_mascara_documento.cpp"));
    documentos << cpfSemRestricao << cpfComRestricoes << cnpjEmpresa;
    for (const QByteArray &d : documentos) {
        gravar(QStringLiteral("documento"), d);
        // The mask target subtracts 8 from the first byte, so these give cursors 0, 3 and the end
        // of the document.
        for (const char cursor : {char(8), char(8 + 3), char(8 + d.size())})
            gravar(QStringLiteral("mascara"), QByteArray(1, cursor) + d);
    }
    respostasDoServico();

    // Stored hashes as the login writes them, and the damaged shapes its tests store.
    const QByteArray sal(16, '\x5a'), chave(32, '\x11');
    const QString bom = AuthSistema::montarHash(AuthSistema::iteracoes, sal, chave);
    // Fields 0 to 3 of the good hash, reused below to build damaged shapes one field at a time.
    const QStringList c = bom.split(QLatin1Char('$'));
    // A good hash, one with an iteration of 1 and no salt, a three-field one, a trailing "$", a
    // changed prefix, zero and an oversized iteration count, and a key one byte shorter than the
    // 32 written above.
    for (const QString &h : {bom, AuthSistema::montarHash(1, QByteArray(), chave), QStringLiteral("pbkdf2-sha256$10$") + c.at(2),
                             bom + QStringLiteral("$"), QString(bom).replace(0, 13, QStringLiteral("PBKDF2-SHA256")),
                             QStringList{c.at(0), QStringLiteral("0"), c.at(2), c.at(3)}.join(QLatin1Char('$')),
                             QStringList{c.at(0), QStringLiteral("4294967306"), c.at(2), c.at(3)}.join(QLatin1Char('$')),
                             QStringList{c.at(0), c.at(1), c.at(2), QString::fromLatin1(QByteArray(31, 'k').toBase64())}.join(QLatin1Char('$'))})
        gravar(QStringLiteral("hash"), h.toUtf8());
    // Returns 0 even when some seeds could not be written.
    std::printf("corpora iniciais em %s\n", qPrintable(g_saida));
    return 0;
}

// Writes the cases the cross-built Windows checks compare against, computed here on Linux by this
// program's own code: the key derivation's bytes from its Linux half (libcrypto) with the local
// login's parameters, and the shortcut command's PowerShell arguments for awkward folders.
//   casos_windows ARQUIVO
// Lines (UTF-8 values in hex, so blanks and accents pass untouched):
//   pbkdf2 NOME SENHA SAL ITERACOES TAMANHO CHAVE
//   argumentos NOME ARG1 ARG2 ...
#include "atalhos.h"
#include "login/auth_sistema.h"
#include "login/derivacao_chave_sistema.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

QByteArray hex(const QByteArray &bytes)
{
    // An empty value still needs a field of its own.
    return bytes.isEmpty() ? QByteArray("-") : bytes.toHex();
}

bool linhaPbkdf2(QTextStream &saida, const char *nome, const QByteArray &senha)
{
    QByteArray sal(AuthSistema::bytesDoSal, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(sal.data()), sal.size() / 4);
    QByteArray chave;
    if (!DerivacaoChave::Sistema::pbkdf2Sha256(senha, sal, AuthSistema::iteracoes, AuthSistema::bytesDaChave, &chave)
        || chave.size() != AuthSistema::bytesDaChave)
        return false;
    saida << "pbkdf2 " << nome << ' ' << hex(senha) << ' ' << hex(sal) << ' ' << AuthSistema::iteracoes << ' '
          << AuthSistema::bytesDaChave << ' ' << hex(chave) << '\n';
    return true;
}

void linhaAtalho(QTextStream &saida, const char *nome, const QString &pasta)
{
    const QString programa = pasta + (pasta.endsWith(QLatin1Char('\\')) ? "" : "\\") + QStringLiteral("tarvela.exe");
    saida << "argumentos " << nome;
    for (const QString &argumento : Atalhos::argumentosPowerShell(Atalhos::comandoPowerShell(programa, pasta)))
        saida << ' ' << hex(argumento.toUtf8());
    saida << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: casos_windows ARQUIVO\n");
        return 2;
    }
    // The expected bytes must come from libcrypto, not from a fallback that might share a fault.
    if (DerivacaoChave::Sistema::nome() != QLatin1String("openssl")) {
        std::fprintf(stderr, "casos_windows: a derivação do sistema aqui não é a do OpenSSL\n");
        return 1;
    }
    QFile arquivo(QString::fromLocal8Bit(argv[1]));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "casos_windows: não consegui criar %s\n", argv[1]);
        return 1;
    }
    QTextStream saida(&arquivo);
    const QByteArray longa = QStringLiteral("Çaixa da Lojá São João, balcão 2 — senha com acentos e 😀 ").repeated(6).toUtf8();
    if (!linhaPbkdf2(saida, "senha-vazia", QByteArray()) || !linhaPbkdf2(saida, "senha-longa", longa)
        || !linhaPbkdf2(saida, "senha-comum", QByteArrayLiteral("loja1234"))) {
        std::fprintf(stderr, "casos_windows: a derivação do OpenSSL falhou\n");
        return 1;
    }
    linhaAtalho(saida, "simples", QStringLiteral("C:\\Tarvela"));
    linhaAtalho(saida, "apostrofo-acento-espaco", QStringLiteral("C:\\Users\\Joana D'Arc\\Área de Trabalho\\Tarvela"));
    linhaAtalho(saida, "apostrofos-seguidos", QStringLiteral("C:\\Lojas ''Boa Vista''\\Tarvela"));
    linhaAtalho(saida, "raiz-do-disco", QStringLiteral("C:\\"));
    linhaAtalho(saida, "aspas-duplas", QStringLiteral("C:\\Loja \"Central\" Ltda\\Tarvela"));
    linhaAtalho(saida, "barras-antes-de-aspas", QStringLiteral("C:\\a\\\"b\\\\\" c\\"));
    linhaAtalho(saida, "tabulacao", QStringLiteral("C:\\a\tb"));
    linhaAtalho(saida, "fora-do-plano-basico", QStringLiteral("C:\\Usuários\\Zoë 😀\\Tarvela"));
    saida.flush();
    return saida.status() == QTextStream::Ok && arquivo.error() == QFileDevice::NoError ? 0 : 1;
}

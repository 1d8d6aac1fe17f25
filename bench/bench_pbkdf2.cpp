// The local password's key derivation (PBKDF2-HMAC-SHA-256, 210000 iterations, 32 bytes): the
// program's function, Qt's QPasswordDigestor, and the platform's own called directly, with the
// same password and salt. The three take turns in each round, so a busy machine slows them alike;
// medians of the rounds, and the ratio of the program's function to the direct call.

#include "login/auth_sistema.h"
#include "login/derivacao_chave.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#ifdef TARVELA_COM_OPENSSL
#include <openssl/evp.h>
#endif

namespace {

struct Concorrente {
    const char *nome;
    std::function<QByteArray()> derivar;
    std::vector<double> ms;
};

double mediana(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QByteArray senha = QStringLiteral("senha do caixa 1").toUtf8();
    const QByteArray sal = QByteArray::fromHex("6a1f0c93d2b84e57a0c3f19e5d7b2468");
    const int n = AuthSistema::iteracoes;
    const int tamanho = AuthSistema::bytesDaChave;
    const QByteArray referencia = DerivacaoChave::pbkdf2Sha256Qt(senha, sal, n, tamanho);

    std::vector<Concorrente> concorrentes{
        {"pbkdf2_tarvela", [&] { return DerivacaoChave::pbkdf2Sha256(senha, sal, n, tamanho); }, {}},
        {"pbkdf2_qpassworddigestor", [&] { return DerivacaoChave::pbkdf2Sha256Qt(senha, sal, n, tamanho); }, {}},
    };
#ifdef TARVELA_COM_OPENSSL
    concorrentes.push_back({"pbkdf2_openssl",
                            [&] {
                                QByteArray chave(tamanho, Qt::Uninitialized);
                                PKCS5_PBKDF2_HMAC(senha.constData(), int(senha.size()),
                                                  reinterpret_cast<const unsigned char *>(sal.constData()),
                                                  int(sal.size()), n, EVP_sha256(), tamanho,
                                                  reinterpret_cast<unsigned char *>(chave.data()));
                                return chave;
                            },
                            {}});
#endif

    for (int r = 0; r < rodadas; ++r) {
        for (Concorrente &c : concorrentes) {
            QElapsedTimer relogio;
            relogio.start();
            const QByteArray chave = c.derivar();
            c.ms.push_back(relogio.nsecsElapsed() / 1e6);
            if (chave != referencia) {
                std::fprintf(stderr, "%s gave another key\n", c.nome);
                return 1;
            }
        }
    }

    std::fprintf(stderr, "# %d iterations, %d rounds, the program derives with: %s\n", n, rodadas,
                 qPrintable(DerivacaoChave::motor()));
    std::vector<double> medianas;
    for (const Concorrente &c : concorrentes) {
        medianas.push_back(mediana(c.ms));
        std::printf("%s: %.2f ms\n", c.nome, medianas.back());
    }
    // The floor is the platform's direct call; without OpenSSL (Windows), Qt's own derivation.
    const double piso = medianas.back();
    std::printf("pbkdf2_tarvela_ratio: %.2fx\n", medianas.front() / piso);
    return 0;
}

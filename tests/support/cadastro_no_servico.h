#pragma once

// Header only, for the tests that link the application: a clean program folder with a fake
// maker's service, and the registration of this installation through the program's own client.

#include "cadastro/ativacao.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"
#include "servico_falso.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace Testes {

// For one test function: the program folder cleaned and its database open, a fake maker's
// service running, and TARVELA_API pointing at it until this goes away.
class ComServico
{
public:
    ComServico()
    {
        limparDados();
        QString erro;
        pronto_ = DbLocal::inicializar(&erro) && servico.iniciar();
        qputenv("TARVELA_API", servico.origem().toString().toUtf8());
    }
    ~ComServico() { qunsetenv("TARVELA_API"); }
    ComServico(const ComServico &) = delete;
    ComServico &operator=(const ComServico &) = delete;

    bool pronto() const { return pronto_; }

    ServicoFalso servico;
    QNetworkAccessManager rede;

private:
    bool pronto_ = false;
};

inline const Ativacao::Cadastro cadastroDeTeste{QStringLiteral("Maria Souza"), QStringLiteral("maria@exemplo.com.br"),
                                                QStringLiteral("Lages"), QStringLiteral("SC")};

// Runs Ativacao::ativar against whatever TARVELA_API points at and waits for its answer; true
// when the registration succeeded (the record itself is not stored, as with ativar).
inline bool cadastrar(const Ativacao::Cadastro &cadastro = cadastroDeTeste, QString *mensagem = nullptr)
{
    QNetworkAccessManager rede;
    int chamadas = 0;
    bool ok = false;
    Ativacao::ativar(&rede, cadastro, [&](bool sucesso, const QString &texto, const Ativacao::ErrosDeCampo &) {
        ++chamadas;
        ok = sucesso;
        if (mensagem)
            *mensagem = texto;
    });
    return QTest::qWaitFor([&] { return chamadas == 1; }, 10000) && ok;
}

} // namespace Testes

/*
 * Starts the demo's fake registration service and seeds it from the local database: a registration
 * stored by an earlier run is handed to the service with adotar, so the service holds the same
 * token, installation and contact data that the stored activation refers to. Each mail the service
 * "sends" is then printed to the console stream, which the connection captures by reference and so
 * must outlive the service.
 */
#include "cadastro_de_treino.h"

#include "cadastro/api_http.h"
#include "cadastro/ativacao.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"

#include <QTextStream>

namespace CadastroDeTreino {

namespace {

// A registration from an earlier run: the service forgot it when the demo closed.
void lembrarCadastro(Testes::ServicoFalso &servico)
{
    QString erro;
    // Without the database there is nothing to recall, and the service starts with no
    // registration.
    if (!DbLocal::inicializar(&erro))
        return;
    if (Ativacao::ativado()) {
        const Ativacao::Cadastro c = Ativacao::cadastro();
        Testes::ServicoFalso::Instalacao i;
        i.token = ApiHttp::tokenApi();
        i.instalacaoId = Ativacao::instalacaoId();
        i.idSistema = Ativacao::idSistema();
        i.nome = c.nome;
        i.email = c.email;
        i.cidade = c.cidade;
        i.uf = c.uf;
        i.emailConfirmado = Ativacao::emailConfirmado();
        servico.adotar(i);
    }
    Testes::fecharBanco();
}

} // namespace

bool iniciar(Testes::ServicoFalso &servico, QTextStream &saida)
{
    if (!servico.iniciar())
        return false;
    // The variable is set only after iniciar succeeded; when it fails, TARVELA_API keeps whatever
    // it held before.
    qputenv("TARVELA_API", servico.origem().toString().toUtf8());
    lembrarCadastro(servico);
    // The service is the receiver context, so this connection ends with it.
    QObject::connect(&servico, &Testes::ServicoFalso::emailEnviado, &servico, [&saida](const Testes::EmailEnviado &e) {
        saida << "\n[e-mail de mentira para " << e.para << "]\n";
        // Only a password-reset mail is told apart; any other motivo is printed as an address
        // confirmation with code and link.
        if (e.motivo == QStringLiteral("senha"))
            saida << "  Código para redefinir a senha do Tarvela: " << e.codigo << " (vale 10 minutos)\n";
        else
            saida << "  Código de confirmação: " << e.codigo << "\n"
                  << "  Link de confirmação:   " << e.link << "\n";
        // Flushed at once, since the window's event loop keeps running and the text would
        // otherwise wait in the buffer.
        saida.flush();
    });
    return true;
}

} // namespace CadastroDeTreino

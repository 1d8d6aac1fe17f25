// Tarvela for trying by hand: the real program against a fake bureau on this machine.

#include "abertura.h"
#include "bureau_de_treino.h"
#include "cadastro_de_treino.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"
#include "site_download_falso.h"
#include "spc_origens.h"
#include "versao_site.h"
#include "versao_tempos.h"

#include <QApplication>
#include <QTextStream>

namespace {

// A training operator in the demo's own database, unless the user already set one.
bool prepararOperador(QString *erro)
{
    // The database must be open before Consultas::config can be read or saved; on failure erro
    // carries the reason that main prints.
    if (!DbLocal::inicializar(erro))
        return false;
    bool ok = true;
    // An operator already saved, by the user or by an earlier run, is left untouched, so settings
    // survive between demo runs; only a blank operator gets the training values.
    if (Consultas::config().operador.isEmpty()) {
        ConsultaCredito::Config config;
        config.operador = QString::fromLatin1(BureauDeTreino::operador);
        config.produtoPf = QString::fromLatin1(BureauDeTreino::produtoPf);
        config.produtoPj = QString::fromLatin1(BureauDeTreino::produtoPj);
        config.ambiente = QStringLiteral("treinamento");
        // A failed save is returned as false, but the database is still closed below.
        ok = Consultas::salvarConfig(config, erro);
    }
    // Start-up opens the database again, as it does in the real program.
    Testes::fecharBanco();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream saida(stdout);

    // The bureau starts first because its address is needed to redirect the library; every failure
    // from here on returns 1 before any window opens.
    Testes::BureauFalso bureau;
    if (!bureau.iniciar()) {
        saida << "Não foi possível abrir o SPC de mentira em 127.0.0.1.\n";
        return 1;
    }
    // Every request goes to responder, which accepts only the password in BureauDeTreino::senha
    // and answers 401 to any other.
    bureau.tratarTodos(&BureauDeTreino::responder);
    // The bureau's single address is given for both origins, so either one the library picks leads
    // to the fake bureau.
    if (!ConsultaCredito::usarOrigensDeTeste(bureau.origem(), bureau.origem())) {
        saida << "A biblioteca recusou o endereço do SPC de mentira: " << bureau.origem().toString() << "\n";
        return 1;
    }

    // A download site that publishes a newer version; the first check runs 3 s after start.
    Testes::SiteDownloadFalso site;
    if (!site.iniciar() || !BrivelVersao::Site::usarOrigemDeTeste(site.origem())) {
        saida << "Não foi possível abrir o site de download de mentira em 127.0.0.1.\n";
        return 1;
    }
    site.publicar(QStringLiteral("tarvela"), QStringLiteral("0.2.0"), QStringLiteral("Relatórios em PDF mais leves."));
    BrivelVersao::usarTempos({3000, 43200000, 20000});

    // The service and the stream it prints to are both locals of main, so they last until executar
    // returns.
    Testes::ServicoFalso servico;
    if (!CadastroDeTreino::iniciar(servico, saida)) {
        saida << "Não foi possível abrir o servidor do cadastro de mentira em 127.0.0.1.\n";
        return 1;
    }

    QString erro;
    // Runs after the fake services are up, and it opens and closes the database again just as
    // lembrarCadastro did.
    if (!prepararOperador(&erro)) {
        saida << "Não foi possível preparar o banco de dados da demonstração: " << erro << "\n";
        return 1;
    }

    // The password printed here is the same constant the bureau checks, and the documents listed
    // are the ones the training answers are chosen by.
    saida << "Tarvela (demonstração) com um SPC de mentira em " << bureau.origem().toString() << "\n"
          << "Dados em " << DbLocal::pastaDeDados() << "\n"
          << "Senha de WebService: " << BureauDeTreino::senha << " (qualquer outra é recusada)\n"
          << "  CPF sem restrições:  529.982.247-25 (ou qualquer outro CPF válido)\n"
          << "  CPF com restrições:  111.444.777-35\n"
          << "  CNPJ de empresa:     11.222.333/0001-81 (alfanumérico: 12.ABC.345/01DE-35)\n"
          << "Site de download de mentira em " << site.origem().toString() << " (anuncia a versão 0.2.0)\n"
          << "Cadastro (Meu cadastro) num servidor de mentira em " << servico.origem().toString()
          << ": os e-mails com o código de confirmação aparecem aqui.\n";
    saida.flush();

    // The program's own exit code becomes the demo's exit code.
    return Abertura::executar(app);
}

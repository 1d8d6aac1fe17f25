#include "sincronia/sincronia_regras.h"

namespace SincroniaRegras {

using ArquivoCompartilhado::Situacao;

namespace {

QString quantas(int esperando)
{
    return esperando <= 0 ? QStringLiteral("nenhuma consulta") : QStringLiteral("%1 consulta(s)").arg(esperando);
}

} // namespace

QString textoDaSituacao(Situacao situacao, int esperando)
{
    switch (situacao) {
    case Situacao::Desligado:
        return QString();
    case Situacao::NoAr:
        return esperando > 0 ? QStringLiteral("Arquivo compartilhado no ar: enviando %1").arg(quantas(esperando))
                             : QStringLiteral("Arquivo compartilhado no ar");
    case Situacao::Conectando:
        return QStringLiteral("Arquivo compartilhado: conectando ao servidor...");
    case Situacao::SemSenha:
        return QStringLiteral("Arquivo compartilhado sem a senha: %1 esperando para enviar").arg(quantas(esperando));
    case Situacao::ForaDoAr:
        break;
    }
    return QStringLiteral("Arquivo compartilhado fora do ar: %1 esperando para enviar").arg(quantas(esperando));
}

QString dicaDaSituacao(Situacao situacao, const QString &motivo, int segundosEntreTentativas)
{
    const QString guardadas = QStringLiteral("As consultas feitas agora ficam guardadas neste computador e vão para o "
                                             "servidor assim que ele voltar.");
    switch (situacao) {
    case Situacao::Desligado:
        return QString();
    case Situacao::NoAr:
        return QStringLiteral("As consultas de todos os balcões ficam no servidor; cada uma fica também neste "
                              "computador.");
    case Situacao::Conectando:
        return guardadas;
    case Situacao::SemSenha:
        return QStringLiteral("Falta a senha do usuário do servidor: digite-a em Configurações → Dados → Alterar.\n")
             + guardadas;
    case Situacao::ForaDoAr:
        break;
    }
    return motivo + QStringLiteral("\n\nO Tarvela tenta de novo a cada %1 segundos. ").arg(segundosEntreTentativas)
         + guardadas;
}

bool pedeAtencao(Situacao situacao)
{
    return situacao == Situacao::ForaDoAr || situacao == Situacao::SemSenha;
}

QString perguntaDoHistorico(int consultas)
{
    return QStringLiteral("Este computador tem %1 antes de usar o arquivo compartilhado.\n\n"
                          "Enviar para o servidor, para que os outros balcões também as vejam no Histórico? "
                          "Nada é consultado de novo, e enviar duas vezes não repete nenhuma.\n\n"
                          "Enquanto não forem enviadas, elas ficam guardadas só neste computador e não aparecem "
                          "no Histórico do arquivo compartilhado.")
        .arg(consultas == 1 ? QStringLiteral("1 consulta feita") : QStringLiteral("%1 consultas feitas").arg(consultas));
}

QString introducaoDoHistorico(bool compartilhado)
{
    if (compartilhado)
        return QStringLiteral("As consultas de todos os balcões da loja (arquivo compartilhado). Abra uma para ver o "
                              "resultado de novo ou salvar o PDF (sem consultar outra vez, sem custo).");
    return QStringLiteral("As consultas já feitas neste computador. Abra uma para ver o resultado de novo ou salvar "
                          "o PDF (sem consultar outra vez, sem custo).");
}

QString textoDoTesteBemSucedido(qint64 consultasNoServidor)
{
    if (consultasNoServidor < 0)
        return QStringLiteral("A conexão funciona. O arquivo compartilhado ainda não existe neste banco: o Tarvela "
                              "cria as tabelas ao salvar.");
    if (consultasNoServidor == 0)
        return QStringLiteral("A conexão funciona. O arquivo compartilhado ainda não tem consultas.");
    return QStringLiteral("A conexão funciona. O arquivo compartilhado tem %1 consulta(s).").arg(consultasNoServidor);
}

} // namespace SincroniaRegras

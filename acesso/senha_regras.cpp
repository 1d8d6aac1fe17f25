/*
 * Holds the password reset's wording and its choices after each reply of the service: which
 * message a failed call shows, when a failed confirmation sends the user back to ask for a new
 * code, and when a typed code is complete. Every text that names the host reads `produto()`; the
 * HTML texts escape what they insert.
 */
#include "senha_regras.h"

#include "acesso.h"

namespace BrivelAcesso::SenhaRegras {

QString mensagemDoServidor(int status, const QJsonObject &resposta, const QString &padrao)
{
    const Produto &p = produto();
    // Checked first: status 0 means no reply at all, so the reply object holds nothing to read.
    if (status == 0)
        return QStringLiteral("Sem resposta do servidor. Confira a internet e tente de novo.");
    // The service's own non-blank words win over every known code; for instance, a 404 carrying
    // "mensagem" shows that text, not the 404 sentence.
    const QString mensagem = resposta.value(QStringLiteral("mensagem")).toString().trimmed();
    if (!mensagem.isEmpty())
        return mensagem;
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (erro == QStringLiteral("sessao_nao_ativa")) {
        return QStringLiteral("Este computador não está com %1 aberto. Feche esta janela e tente de novo.")
            .arg(oQueFicaAberto());
    }
    if (erro == QStringLiteral("token_ausente"))
        return QStringLiteral("Este computador não está ativado no servidor. ") + p.suporte;
    // Reached only after the error codes, so a 404 with "token_ausente" shows the activation
    // message.
    if (status == 404)
        return QStringLiteral("O servidor do %1 ainda não tem a redefinição da senha. ").arg(p.nome) + p.suporte;
    return padrao;
}

bool confirmacaoVoltaAoPedido(int status, const QJsonObject &resposta)
{
    if (status == 404 || status == 410)
        return true;
    // A 429 with any other error keeps the user on the code page.
    return status == 429 && resposta.value(QStringLiteral("erro")).toString() == QStringLiteral("tentativas_esgotadas");
}

bool codigoCompleto(const QString &codigo)
{
    // The length counts placeholder characters, so a six-character "12 4__" from an input mask is
    // still rejected.
    return codigo.size() == 6 && !codigo.contains(QLatin1Char('_')) && !codigo.contains(QLatin1Char(' '));
}

QString aviso()
{
    const Produto &p = produto();
    // The host's notice is returned as it stands, without escaping.
    if (!p.avisoRedefinicao.isEmpty())
        return p.avisoRedefinicao;
    return QStringLiteral("Isto redefine a senha de <b>acesso ao %1</b> neste computador. Os seus dados não mudam.")
        .arg(p.nome.toHtmlEscaped());
}

QString textoDoPedido()
{
    return QStringLiteral("Vamos enviar um <b>código de 6 números</b> para o e-mail %1 (o mesmo do cadastro no "
                          "servidor). Ele vale 10 minutos.")
        .arg(produto().origemDoEmail.toHtmlEscaped());
}

QString textoDoCodigo(const QString &emailMascarado)
{
    return QStringLiteral("Enviamos um código para <b>%1</b>.<br>Digite-o abaixo (vale 10 minutos; são 5 tentativas).")
        .arg(emailMascarado.toHtmlEscaped());
}

QString semRecurso()
{
    // Plain text with the host's support sentence appended.
    return QStringLiteral("Recurso não configurado neste programa. ") + produto().suporte;
}

QString semAtivacao()
{
    // Plain text with line breaks, so the name is inserted without HTML escaping.
    return QStringLiteral("Este computador ainda não está ativado no servidor do %1, então não há como enviar o "
                          "código por aqui.\n\n")
               .arg(produto().nome)
        + produto().suporte;
}

} // namespace BrivelAcesso::SenhaRegras

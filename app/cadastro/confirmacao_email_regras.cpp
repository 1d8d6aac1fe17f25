/*
 * Pure functions that turn the service's replies into a Reacao for the confirmation dialog, with
 * no widgets or network, so all state stays in the dialog. aoStatus reads the poll GET, aoCodigo
 * the code POST and aoReenvio the resend POST; each one checks the HTTP status, status 0 (no
 * connection) and the "erro" member in its own order. The current time comes in as `agora`, so
 * expiry texts and waits are computed against a clock the caller picks. estilo and textoEndereco
 * build the label style and the address HTML that the reactions carry.
 */
#include "cadastro/confirmacao_email_regras.h"

#include "cadastro/ativacao_regras.h"

#include <algorithm>

namespace ConfirmacaoEmail {

namespace {

// This error means there is nothing left to confirm, so the code and resend replies both treat it
// as a confirmation.
const QString kNadaAConfirmar = QStringLiteral("nada_a_confirmar");
const QString kSemConexao = QStringLiteral("Sem conexão com o servidor. Confira a internet e tente de novo.");

QString erroDe(const QJsonObject &resposta)
{
    // A missing or non-string "erro" gives an empty string, which matches none of the known
    // errors.
    return resposta.value(QStringLiteral("erro")).toString();
}

Reacao confirmacao()
{
    Reacao r;
    r.confirmar = true;
    return r;
}

Reacao aviso(Tom tom, const QString &texto)
{
    Reacao r;
    r.aviso = {tom, texto};
    return r;
}

} // namespace

QString estilo(Tom tom)
{
    // The RGB triple goes into both the 14% fill and the 50% border; any tone but green or red
    // gets the amber one.
    const char *cor = tom == Tom::Verde ? "47, 158, 68" : tom == Tom::Vermelho ? "214, 69, 69" : "176, 137, 0";
    return QStringLiteral("QLabel { background: rgba(%1, 0.14); border: 1px solid rgba(%1, 0.5); "
                          "border-radius: 8px; padding: 6px 10px; }")
        .arg(QLatin1String(cor));
}

QString textoEndereco(const QString &mascarado, bool trocaDeConfirmado)
{
    // Escaped because the label shows rich text.
    const QString para = mascarado.isEmpty() ? QStringLiteral("o seu e-mail")
                                             : QStringLiteral("<b>") + mascarado.toHtmlEscaped() + QStringLiteral("</b>");
    return QStringLiteral("📧 Enviamos um e-mail para %1.<br>Abra esse e-mail e clique em <b>Confirmar meu e-mail</b>. "
                          "Esta janela fecha sozinha quando a confirmação chegar.%2")
        .arg(para, trocaDeConfirmado ? QStringLiteral("<br><br>Até lá, continua valendo o e-mail atual.") : QString());
}

bool podeConfirmarCodigo(bool confirmado, const QString &codigo)
{
    return !confirmado && codigo.size() == 6;
}

bool confirmadoNoStatus(const QJsonObject &resposta)
{
    // {"email_confirmado": true, "pendente": {...}} is not confirmed, because the new address is
    // still waiting.
    return resposta.value(QStringLiteral("email_confirmado")).toBool()
        && !resposta.value(QStringLiteral("pendente")).isObject();
}

int esperaParaReenviar(const QString &tentarDepoisEm, const QDateTime &agora)
{
    // Example: 2 min after agora gives 120000; 2 s after, or any past time, is clamped up to 5000;
    // 3 h after is clamped down to 3600000; text that does not parse gives 600000.
    const QDateTime quando = QDateTime::fromString(tentarDepoisEm, Qt::ISODateWithMs);
    if (!quando.isValid())
        return 600000;
    return int(std::clamp<qint64>(agora.msecsTo(quando), 5000, 3600000));
}

Reacao aoStatus(int status, const QJsonObject &resposta, const QDateTime &agora)
{
    // Amber, because the poll simply tries again on the next tick.
    if (status == 0)
        return aviso(Tom::Ambar, QStringLiteral("Sem conexão com o servidor agora. Tentando de novo..."));
    if (status != 200) {
        return aviso(Tom::Vermelho,
                     QStringLiteral("Não foi possível consultar a confirmação (código %1). Tentando de novo...").arg(status));
    }
    // Confirmation is checked before "pendente", so a plain confirmed reply closes the dialog.
    if (confirmadoNoStatus(resposta))
        return confirmacao();

    const QJsonValue pendente = resposta.value(QStringLiteral("pendente"));
    // Pending: a waiting message, plus the expiry time when present, and the address taken from
    // the pending object.
    if (pendente.isObject()) {
        const QJsonObject p = pendente.toObject();
        QString texto = QStringLiteral("⏳ Aguardando você clicar no link do e-mail...");
        const QString expira = p.value(QStringLiteral("expira_em")).toString();
        if (!expira.isEmpty())
            texto += QStringLiteral("<br><small>O link vale até ") + AtivacaoRegras::horaBr(expira, agora)
                + QStringLiteral(".</small>");
        Reacao r = aviso(Tom::Ambar, texto);
        r.trocarEndereco = true;
        r.endereco = textoEndereco(p.value(QStringLiteral("email_mascarado")).toString(),
                                   resposta.value(QStringLiteral("email_confirmado")).toBool());
        return r;
    }
    // Neither confirmed nor pending, so the reply points at a resend; the address comes from the
    // top-level "email_mascarado".
    Reacao r = aviso(Tom::Vermelho,
                     QStringLiteral("O link do e-mail venceu ou não foi enviado. Clique em <b>Reenviar o e-mail</b>."));
    r.trocarEndereco = true;
    r.endereco = textoEndereco(resposta.value(QStringLiteral("email_mascarado")).toString(), false);
    return r;
}

Reacao aoCodigo(int status, const QJsonObject &resposta)
{
    const QString erro = erroDe(resposta);
    // Checked before status 0, so a "nada_a_confirmar" reply confirms whatever its status is.
    if (status == 200 || erro == kNadaAConfirmar)
        return confirmacao();
    if (status == 0)
        return aviso(Tom::Vermelho, kSemConexao);
    if (erro == QLatin1String("codigo_errado")) {
        // A missing count reads as 0, which gives the "resend" wording.
        const int restantes = resposta.value(QStringLiteral("tentativas_restantes")).toInt();
        if (restantes > 0)
            return aviso(Tom::Vermelho, QStringLiteral("Código errado. Confira no e-mail (restam %1 tentativas).").arg(restantes));
        return aviso(Tom::Vermelho, QStringLiteral("Código errado. Clique em <b>Reenviar o e-mail</b> para receber um novo."));
    }
    if (erro == QLatin1String("codigo_expirado"))
        return aviso(Tom::Vermelho, QStringLiteral("O código venceu (vale 24 horas). Clique em <b>Reenviar o e-mail</b>."));
    if (erro == QLatin1String("codigo_esgotado")) {
        return aviso(Tom::Vermelho, QStringLiteral("Foram muitas tentativas erradas. Clique em <b>Reenviar o e-mail</b> "
                                                   "para receber um código novo."));
    }
    return aviso(Tom::Vermelho, QStringLiteral("Não foi possível confirmar agora (código %1).").arg(status));
}

Reacao aoReenvio(int status, const QJsonObject &resposta, const QDateTime &agora)
{
    const QString erro = erroDe(resposta);
    if (erro == kNadaAConfirmar)
        return confirmacao();
    // Success turns the button back on at once, clears the now-void code and refreshes the
    // address.
    if (status == 200) {
        Reacao r = aviso(Tom::Verde, QStringLiteral("✅ Enviamos um e-mail novo. Use o link desse e-mail (o anterior "
                                                    "deixou de valer)."));
        r.habilitarReenvio = true;
        r.limparCodigo = true;
        r.trocarEndereco = true;
        r.endereco = textoEndereco(resposta.value(QStringLiteral("email_mascarado")).toString(), false);
        return r;
    }
    if (erro == QLatin1String("muitos_reenvios")) {
        const QString depois = resposta.value(QStringLiteral("tentar_depois_em")).toString();
        // hora is empty when "tentar_depois_em" is missing or does not parse; the wording then
        // gives no time and the wait falls back to 10 min.
        const QString hora = AtivacaoRegras::horaBr(depois, agora);
        Reacao r = aviso(Tom::Ambar, hora.isEmpty()
                             ? QStringLiteral("Você já pediu vários envios. Aguarde um pouco para pedir de novo.")
                             : QStringLiteral("Você já pediu vários envios. Poderá pedir de novo a partir de %1.").arg(hora));
        r.esperaMs = esperaParaReenviar(depois, agora);
        return r;
    }
    // Any other failure turns the button back on at once so the user can retry; the message is
    // picked by "erro" first, then by status 0.
    Reacao r;
    r.habilitarReenvio = true;
    if (erro == QLatin1String("email_falhou"))
        r.aviso = {Tom::Vermelho, QStringLiteral("O e-mail não pôde ser enviado agora. Tente de novo em alguns minutos.")};
    else if (status == 0)
        r.aviso = {Tom::Vermelho, kSemConexao};
    else
        r.aviso = {Tom::Vermelho,
                   QStringLiteral("Não foi possível reenviar agora (código %1). Tente de novo em instantes.").arg(status)};
    return r;
}

} // namespace ConfirmacaoEmail

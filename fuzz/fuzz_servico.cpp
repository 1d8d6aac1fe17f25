// The maker's-service reply handling: registration, profile update and the e-mail confirmation
// replies, for any status and any body.
#include "fuzz_comum.h"

#include "cadastro/ativacao_regras.h"
#include "cadastro/confirmacao_email_regras.h"

#include <QJsonDocument>

namespace {

// Rounded, tinted, and never a hang: what the dialog waits before "Reenviar" comes back.
void conferirReacao(const ConfirmacaoEmail::Reacao &r)
{
    FUZZ_EXIGIR(r.esperaMs == -1 || (r.esperaMs >= 5000 && r.esperaMs <= 3600000));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 2)
        return 0;
    const int status = Fuzz::status(dados[0], dados[1]);
    // As the service client hands replies over: a JSON object, or an empty one.
    const QJsonDocument documento = QJsonDocument::fromJson(Fuzz::bytes(dados + 2, tamanho - 2));
    const QJsonObject objeto = documento.isObject() ? documento.object() : QJsonObject();
    const QDateTime agora(QDate(2026, 12, 13), QTime(18, 0));

    Ativacao::ErrosDeCampo campos;
    const QString recusado = AtivacaoRegras::mensagemDeCadastroRecusado(status, objeto, &campos);
    FUZZ_EXIGIR(!recusado.isEmpty());
    const QJsonObject recebidos = objeto.value(QStringLiteral("campos")).toObject();
    // Every refused field the service named, with its reason as text (empty when the reason is no text).
    FUZZ_EXIGIR(campos.isEmpty() || campos.size() == recebidos.size());
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        FUZZ_EXIGIR(recebidos.contains(it.key()) && it.value() == AtivacaoRegras::textoDoValor(recebidos.value(it.key())));
    FUZZ_EXIGIR(AtivacaoRegras::mensagemDeCadastroFeito(objeto).startsWith(QStringLiteral("✅ Cadastro feito.")));

    const AtivacaoRegras::Desfecho desfecho = AtivacaoRegras::desfechoDaAtualizacao(status, objeto);
    FUZZ_EXIGIR(desfecho.ok || !desfecho.mensagem.isEmpty());
    FUZZ_EXIGIR(!desfecho.ok || status == 200);

    conferirReacao(ConfirmacaoEmail::aoStatus(status, objeto, agora));
    conferirReacao(ConfirmacaoEmail::aoCodigo(status, objeto));
    conferirReacao(ConfirmacaoEmail::aoReenvio(status, objeto, agora));
    ConfirmacaoEmail::confirmadoNoStatus(objeto);
    for (auto it = objeto.constBegin(); it != objeto.constEnd(); ++it) {
        const QString texto = AtivacaoRegras::textoDoValor(it.value());
        AtivacaoRegras::horaBr(texto, agora);
        const int espera = ConfirmacaoEmail::esperaParaReenviar(texto, agora);
        FUZZ_EXIGIR(espera >= 5000 && espera <= 3600000);
    }
    return 0;
}

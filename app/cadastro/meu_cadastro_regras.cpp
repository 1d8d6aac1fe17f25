/*
 * Pure rules for the "Meu cadastro" screen, with no state of their own; the view passes in its
 * current flags and record. The situation has three states, worked out from the activation and
 * pending-e-mail flags, and the status text, border style and side-button label all follow from
 * it. botoes decides which buttons are enabled from the busy, editable, changed, complete and
 * accepted flags, and fichaMudou compares the form with the stored record. The rest builds the
 * texts: the missing-field list, the rich-text summary shown before registering, and the message
 * after registering.
 */
#include "cadastro/meu_cadastro_regras.h"

namespace MeuCadastroRegras {

Situacao situacao(bool ativado, bool emailPendente)
{
    // Without activation the pending flag is not looked at.
    if (!ativado)
        return Situacao::SemCadastro;
    return emailPendente ? Situacao::EmailPendente : Situacao::Confirmado;
}

Situacao situacaoAtual()
{
    return situacao(Ativacao::ativado(), Ativacao::emailPendente());
}

QString textoSituacao(Situacao situacao)
{
    switch (situacao) {
    case Situacao::SemCadastro:
        return QStringLiteral("Sem cadastro. Preencha, marque o aceite dos termos e clique em <b>Fazer o cadastro...</b>.");
    case Situacao::EmailPendente:
        return QStringLiteral("✉️ Cadastro feito. <b>Falta confirmar o e-mail</b>: clique no link da mensagem que "
                              "enviamos (ou use <b>Confirmar o e-mail...</b>).");
    case Situacao::Confirmado:
        // Confirmado shares the final return, which also answers any value outside the enum.
        break;
    }
    return QStringLiteral("✅ Cadastro feito e e-mail confirmado. O login com senha pode ser ligado nas "
                          "<b>Configurações</b>.");
}

QString estiloSituacao(Situacao situacao)
{
    // No registration means an empty style sheet, so the label gets no border.
    if (situacao == Situacao::SemCadastro)
        return QString();
    return QStringLiteral("QLabel { border: 1px solid %1; border-radius: 6px; padding: 8px; }")
        .arg(situacao == Situacao::EmailPendente ? QStringLiteral("#b08900") : QStringLiteral("#2f9e44"));
}

BotaoLateral botaoLateral(Situacao situacao)
{
    switch (situacao) {
    case Situacao::SemCadastro:
        // The two-line labels carry 48 and the single-line one 34.
        return {QStringLiteral("Fazer o cadastro\n(opcional)"), 48};
    case Situacao::EmailPendente:
        return {QStringLiteral("✉️ Confirmar\no e-mail"), 48};
    case Situacao::Confirmado:
        break;
    }
    return {QStringLiteral("Meu cadastro"), 34};
}

const QStringList &ufs()
{
    // The 27 two-letter codes, in alphabetical order.
    static const QStringList lista{
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
        QStringLiteral("SP"), QStringLiteral("TO")};
    return lista;
}

Botoes botoes(bool ocupado, bool editavel, bool mudou, bool completo, bool aceite)
{
    // Edits count only while the form is unlocked.
    const bool alterado = editavel && mudou;
    Botoes b;
    b.cadastrar = !ocupado && completo && aceite;
    b.textoEditar = alterado ? QStringLiteral("Salvar") : QStringLiteral("Alterar");
    // Locked, the button unlocks the form; unlocked, it saves a complete change.
    b.editar = !ocupado && (!editavel || (alterado && completo));
    b.cancelar = !ocupado && alterado;
    return b;
}

bool fichaMudou(const Ativacao::Cadastro &ficha, const Ativacao::Cadastro &guardado)
{
    // Form values are trimmed but stored ones are not, and uf is compared as it is: " Ana" against
    // a stored "Ana" counts as unchanged.
    return ficha.nome.trimmed() != guardado.nome || ficha.email.trimmed() != guardado.email
        || ficha.cidade.trimmed() != guardado.cidade || ficha.uf != guardado.uf;
}

QString textoFaltando(const Ativacao::ErrosDeCampo &falta)
{
    QStringList linhas;
    // QMap iterates in key order, so the lines come sorted by key.
    for (auto it = falta.cbegin(); it != falta.cend(); ++it)
        linhas << it.key() + QStringLiteral(": ") + it.value();
    return QStringLiteral("Confira:\n\n") + linhas.join(QLatin1Char('\n'));
}

QString resumo(const Ativacao::Cadastro &cadastro)
{
    // The suffix appears only with a state code, e.g. "Recife/PE"; without one it is just
    // "Recife".
    const QString uf = cadastro.uf.isEmpty() ? QString() : QStringLiteral("/") + cadastro.uf;
    return QStringLiteral("<b>Conferir antes de cadastrar</b><br><br><table><tr><td>Nome:</td><td>%1</td></tr>"
                          "<tr><td>E-mail:</td><td>%2</td></tr><tr><td>Cidade:</td><td>%3%4</td></tr></table><br>"
                          "O servidor do Tarvela manda uma mensagem para esse e-mail, com um link e um código de 6 "
                          "dígitos, para confirmar. O cadastro é gratuito.<br><br>Cadastrar?")
        .arg(cadastro.nome.toHtmlEscaped(), cadastro.email.toHtmlEscaped(), cadastro.cidade.toHtmlEscaped(),
             uf.toHtmlEscaped());
}

QString avisoTokenSemCofre()
{
    return QStringLiteral(
        "Este computador não tem um cofre de senhas disponível, por isso a chave do cadastro ficou guardada no banco "
        "de dados do Tarvela. Ela identifica este Tarvela no serviço da Brivel (não dá acesso às consultas nem ao "
        "SPC) e fica protegida só pela pasta dos dados, que apenas a sua conta deste computador pode abrir. Para "
        "guardá-la num cofre: no Linux, entre numa sessão com o chaveiro aberto (o GNOME Keyring ou o KWallet, que "
        "vêm com as áreas de trabalho comuns) e abra o Tarvela de novo: ela passa para o cofre sozinha. No Windows, o "
        "cofre é o Gerenciador de Credenciais, que vem com o sistema.");
}

QString mensagemDoCadastroFeito(const QString &mensagem, bool tokenForaDoCofre)
{
    // With the flag set, the warning follows the service's message after a blank line.
    return tokenForaDoCofre ? mensagem + QStringLiteral("\n\n") + avisoTokenSemCofre() : mensagem;
}

} // namespace MeuCadastroRegras

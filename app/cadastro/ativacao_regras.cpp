/*
 * Pure rules for the registration: builds the JSON bodies, formats times and values, checks an
 * e-mail's shape, and turns the service's replies into messages in Portuguese. Nothing here
 * touches the network or the settings. Field errors come from the reply's "campos" object, sorted
 * by key and labelled by rotulo.
 */
#include "cadastro/ativacao_regras.h"

#include "base/enderecos.h"

#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace AtivacaoRegras {

namespace {

// Trims, then keeps at most limite UTF-16 units, so a name of 130 letters becomes its first 120.
QString cortado(const QString &texto, int limite)
{
    return texto.trimmed().left(limite);
}

QString ufDe(const Ativacao::Cadastro &cadastro)
{
    return cadastro.uf.trimmed().toUpper();
}

// "Rótulo: mensagem" for every refused field, in key order.
QStringList linhasDosCampos(const QJsonObject &resposta, Ativacao::ErrosDeCampo *campos)
{
    const QJsonObject objeto = resposta.value(QStringLiteral("campos")).toObject();
    QStringList chaves = objeto.keys();
    // Sorted so that the message lists fields alphabetically by key, for example cidade before
    // email.
    chaves.sort();
    QStringList linhas;
    for (const QString &chave : std::as_const(chaves)) {
        const QString mensagem = textoDoValor(objeto.value(chave));
        if (campos)
            campos->insert(chave, mensagem);
        linhas << rotulo(chave) + QStringLiteral(": ") + mensagem;
    }
    return linhas;
}

} // namespace

QString horaBr(const QString &iso, const QDateTime &agora)
{
    const QDateTime quando = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // An unreadable timestamp gives an empty text. A time from today shows as 14h05 alone; a time
    // from another day shows as dd/MM/yyyy às 14h05.
    if (!quando.isValid())
        return QString();
    const QDateTime local = quando.toLocalTime();
    if (local.date() == agora.toLocalTime().date())
        return local.toString(QStringLiteral("HH'h'mm"));
    return local.toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm"));
}

QString rotulo(const QString &chave)
{
    static const QHash<QString, QString> rotulos{
        {QStringLiteral("nome"), QStringLiteral("Nome")},
        {QStringLiteral("email"), QStringLiteral("E-mail")},
        {QStringLiteral("cidade"), QStringLiteral("Cidade")},
        {QStringLiteral("uf"), QStringLiteral("UF")},
        {QStringLiteral("id_sistema"), QStringLiteral("Identificação do sistema")},
    };
    // An unknown key shows as the key itself.
    return rotulos.value(chave, chave);
}

bool emailValido(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return forma.match(texto).hasMatch();
}

QString textoDoValor(const QJsonValue &valor)
{
    if (valor.isString())
        return valor.toString();
    if (valor.isDouble()) {
        const double numero = valor.toDouble();
        // Whole numbers under 9e15 print without decimals or exponent, so 42.0 becomes 42; other
        // numbers get 17 significant digits so nothing is lost. Booleans, null, arrays and objects
        // give an empty text.
        if (std::trunc(numero) == numero && std::fabs(numero) < 9.0e15)
            return QString::number(qint64(numero));
        return QString::number(numero, 'g', 17);
    }
    return QString();
}

QJsonObject corpoDoCadastro(const Ativacao::Cadastro &cadastro, const QString &idSistema, const QDateTime &agora)
{
    QJsonObject corpo{
        {QStringLiteral("id_sistema"), idSistema},
        {QStringLiteral("nome"), cortado(cadastro.nome, 120)},
        {QStringLiteral("email"), cortado(cadastro.email, 120)},
        {QStringLiteral("cidade"), cortado(cadastro.cidade, 60)},
    };
    const QString uf = ufDe(cadastro);
    // A UF that is not exactly two characters is left out of the registration, while the update
    // below sends null for it instead.
    if (uf.size() == 2)
        corpo.insert(QStringLiteral("uf"), uf);
    corpo.insert(QStringLiteral("aceite_termos"),
                 QJsonObject{{QStringLiteral("versao"), versaoDosTermos},
                             {QStringLiteral("em"), agora.toUTC().toString(Qt::ISODate)}});
    return corpo;
}

QJsonObject corpoDaAtualizacao(const Ativacao::Cadastro &cadastro)
{
    const QString uf = ufDe(cadastro);
    return QJsonObject{
        {QStringLiteral("nome"), cortado(cadastro.nome, 120)},
        {QStringLiteral("email"), cortado(cadastro.email, 120)},
        {QStringLiteral("cidade"), cortado(cadastro.cidade, 60)},
        {QStringLiteral("uf"), uf.size() == 2 ? QJsonValue(uf) : QJsonValue(QJsonValue::Null)},
    };
}

QString mensagemDeCadastroFeito(const QJsonObject &resposta)
{
    QString mensagem = QStringLiteral("✅ Cadastro feito.");
    // When the reply already says the e-mail is confirmed, the message stops at its first line.
    if (!resposta.value(QStringLiteral("email_confirmado")).toBool()) {
        QString mascarado = resposta.value(QStringLiteral("email_mascarado")).toString();
        if (mascarado.isEmpty())
            mascarado = QStringLiteral("o seu e-mail");
        mensagem += QStringLiteral("\n\nAgora confirme o seu e-mail: enviamos uma mensagem para ") + mascarado
            + QStringLiteral(" com um link (e um código de 6 dígitos).");
    }
    return mensagem;
}

QString mensagemDeCadastroRecusado(int status, const QJsonObject &resposta, Ativacao::ErrosDeCampo *campos)
{
    // The checks run in this order: no answer, refused fields, an id already used, verification
    // unavailable, too many attempts, then the generic text.
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do Tarvela. Confira a internet e tente de novo.");
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (erro == QLatin1String("cadastro_invalido")) {
        return QStringLiteral("O servidor não aceitou alguns dados do cadastro:\n\n")
            + linhasDosCampos(resposta, campos).join(QLatin1Char('\n')) + QStringLiteral("\n\nCorrija e tente de novo.");
    }
    if (erro == QLatin1String("id_sistema_ja_ativado") || erro == QLatin1String("id_sistema_conflitante")) {
        return QStringLiteral("Esta instalação já foi cadastrada antes (código ") + erro
            + QStringLiteral("). Fale com o suporte da Brivel: ") + Enderecos::emailSuporte + QStringLiteral(".");
    }
    if (status == 503 || erro == QLatin1String("verificacao_indisponivel"))
        return QStringLiteral("O servidor não conseguiu conferir o e-mail agora. Tente de novo em alguns minutos.");
    if (status == 429)
        return QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos e tente de novo.");
    QString detalhe = resposta.value(QStringLiteral("detalhes")).toString();
    if (detalhe.isEmpty())
        detalhe = resposta.value(QStringLiteral("mensagem")).toString();
    // Example: status 400 with erro "x" and no details gives "Não foi possível cadastrar agora
    // (código 400, x)."
    return QStringLiteral("Não foi possível cadastrar agora (código %1%2).%3")
        .arg(QString::number(status), erro.isEmpty() ? QString() : QStringLiteral(", ") + erro,
             detalhe.isEmpty() ? QString() : QStringLiteral("\n") + detalhe);
}

Desfecho desfechoDaAtualizacao(int status, const QJsonObject &resposta)
{
    if (status == 200)
        return {true, QString()};
    // Status 0 is tested before the body is read, since there is no body when no answer arrived.
    if (status == 0)
        return {false, QStringLiteral("Sem conexão com o servidor.")};
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    if (erro == QLatin1String("cadastro_invalido"))
        return {false, QStringLiteral("O servidor não aceitou: ") + linhasDosCampos(resposta, nullptr).join(QStringLiteral("; "))};
    // Any other failure shows the status and the error key; status 404 with no erro gives "Código
    // 404 ".
    return {false, QStringLiteral("Código %1 %2").arg(QString::number(status), erro)};
}

} // namespace AtivacaoRegras

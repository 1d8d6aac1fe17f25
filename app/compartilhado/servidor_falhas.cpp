/*
 * Turns each Falha into the Portuguese text the user reads, filled in with the server, port, user
 * or database from the configuration. mensagem handles every failure and hands the five
 * certificate failures to mensagemDoCertificado, whose texts can also name fingerprints when
 * Certificados carry them. comDetalhe adds the first line of the server's or driver's own text, in
 * parentheses, to the messages that use it. The two diagnostico overloads bundle the failure, its
 * text and the certificates into one Diagnostico.
 */
#include "compartilhado/servidor_falhas.h"

namespace ServidorFalhas {

namespace {

// The server's own first line is enough ("ERROR: permission denied for schema public"), without the
// statement and the code that follow it.
QString comDetalhe(const QString &texto, const QString &detalhe)
{
    // Trimming comes before cutting at the first newline. For example, "  ERROR: x\nSTATEMENT: y"
    // becomes "ERROR: x", and a detail with no newline is kept whole.
    const QString d = detalhe.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    // A blank detail leaves the message unchanged, with no empty parentheses.
    return d.isEmpty() ? texto : texto + QStringLiteral("\n\n(") + d + QStringLiteral(")");
}

} // namespace

namespace {

// Only the certificate failures get text here. Any other Falha gets an empty string, which the
// certificate overload of diagnostico takes as its cue to fall back on mensagem.
QString mensagemDoCertificado(Falha falha, const ArquivoConfiguracao::Configuracao &c, const Certificados &k,
                              const QString &detalhe)
{
    switch (falha) {
    case Falha::SemCriptografia:
        return QStringLiteral("O servidor \"%1\" não oferece conexão criptografada (TLS). Sem ela, a senha e as "
                              "consultas passariam pela rede da loja como texto aberto, e o Tarvela não se conecta "
                              "assim.\n\nLigue o TLS no PostgreSQL do servidor: no Linux (Debian, Ubuntu) ele já vem "
                              "ligado; no Windows são duas linhas, que o guia do usuário mostra. Só numa rede da loja "
                              "em que você confia, marque \"Permitir sem criptografia\" em Configurações → Dados.")
            .arg(c.servidor);
    case Falha::CertificadoNovo:
        // impressaoNova comes from the Certificados passed in. When reached through mensagem they
        // are empty, so the SHA-256 line shows nothing after the label.
        return QStringLiteral("Primeira conexão com o servidor \"%1\": confira a impressão digital do certificado dele "
                              "e aceite-o.\n\nSHA-256: %2")
            .arg(c.servidor, k.impressaoNova);
    case Falha::CertificadoMudou:
        return QStringLiteral("O servidor \"%1\" mostrou um certificado diferente do que foi aceito, e o Tarvela não "
                              "mandou a senha. Pode ser outro computador se passando pelo servidor, ou o certificado "
                              "pode ter sido trocado no próprio servidor.\n\nAceito antes: %2\nMostrado agora: "
                              "%3\n\nConfira no servidor (o guia do usuário mostra como) antes de aceitar o novo, em "
                              "Configurações → Dados → Testar a conexão.")
            .arg(c.servidor, k.impressaoGuardada, k.impressaoNova);
    case Falha::SemRaiz:
        return QStringLiteral("O certificado do servidor \"%1\" foi emitido por uma autoridade que o servidor não "
                              "mostra. Escolha o arquivo dessa autoridade (o certificado da CA, .crt ou .pem) em "
                              "Configurações → Alterar → Dados → \"Escolher a autoridade do certificado...\"."
                              "\n\nSHA-256 do servidor: %2")
            .arg(c.servidor, k.impressaoNova);
    case Falha::CertificadoRecusado:
        // This is the only certificate message that appends the detail, which is the refusal's own
        // reason.
        return comDetalhe(QStringLiteral("O certificado do servidor \"%1\" não confere com a autoridade escolhida em "
                                         "Configurações → Dados (ou não é do nome \"%1\"), e o Tarvela não mandou a "
                                         "senha.")
                              .arg(c.servidor),
                          detalhe);
    default:
        return QString();
    }
}

} // namespace

QString mensagem(Falha falha, const ArquivoConfiguracao::Configuracao &c, const QString &detalhe)
{
    switch (falha) {
    case Falha::Nenhuma:
        return QString();
    case Falha::SemDriver:
        return QStringLiteral("Falta neste computador o driver do PostgreSQL do Tarvela (QPSQL). "
                              "Reinstale o Tarvela para usar o arquivo compartilhado.");
    case Falha::SemEndereco:
        return QStringLiteral("Preencha o servidor: o nome ou o endereço IP do computador onde está o PostgreSQL.");
    case Falha::NaoEncontrado:
        return QStringLiteral("O servidor \"%1\" não foi encontrado na rede. Confira o nome, ou use o endereço IP "
                              "do computador do servidor (por exemplo 192.168.0.10).")
            .arg(c.servidor);
    case Falha::NaoRespondeu:
        // The first .arg fills %1, which leaves %2 as the lowest marker for the port in the second
        // call.
        return QStringLiteral("O servidor \"%1\" não respondeu na porta %2. Confira se o computador do servidor "
                              "está ligado e na mesma rede, e se o firewall dele libera essa porta.")
            .arg(c.servidor)
            .arg(c.porta);
    case Falha::Recusou:
        return QStringLiteral("O servidor \"%1\" recusou a conexão na porta %2: o PostgreSQL não está "
                              "funcionando nele, atende em outra porta (a comum é 5432) ou não aceita "
                              "conexões pela rede.")
            .arg(c.servidor)
            .arg(c.porta);
    case Falha::SenhaErrada:
        // Only the user is named, because this failure does not say which of the user or the
        // password was refused.
        return QStringLiteral("O PostgreSQL recusou o usuário \"%1\" ou a senha. Confira os dois.").arg(c.usuario);
    case Falha::BancoNaoExiste:
        return QStringLiteral("O banco de dados \"%1\" não existe no servidor. Confira o nome, ou crie o banco "
                              "(o guia do usuário mostra como).")
            .arg(c.banco);
    case Falha::SemPermissao:
        return comDetalhe(QStringLiteral("O usuário \"%1\" não tem permissão para usar o banco \"%2\" (entrar, "
                                         "criar as tabelas do Tarvela ou gravar nelas). Peça ao responsável pelo "
                                         "servidor que faça esse usuário dono do banco (o guia do usuário mostra como).")
                              .arg(c.usuario, c.banco),
                          detalhe);
    case Falha::ComputadorNaoAutorizado:
        return QStringLiteral("O servidor não aceita este computador para o usuário \"%1\" no banco \"%2\": falta "
                              "liberar a rede da loja no arquivo pg_hba.conf do servidor (o guia do usuário mostra "
                              "como).")
            .arg(c.usuario, c.banco);
    case Falha::Codificacao:
        return QStringLiteral("O banco \"%1\" não guarda os textos em UTF8 (usa %2), e os nomes com acento se "
                              "perderiam. Crie o banco com ENCODING 'UTF8'.")
            .arg(c.banco, detalhe);
    case Falha::SemCriptografia:
    case Falha::CertificadoNovo:
    case Falha::CertificadoMudou:
    case Falha::SemRaiz:
    case Falha::CertificadoRecusado:
        // The Certificados are empty here, so no fingerprint is filled in. Callers that have the
        // certificates use the other overload of diagnostico.
        return mensagemDoCertificado(falha, c, Certificados(), detalhe);
    case Falha::Outra:
        break;
    }
    // Outra breaks out of the switch to reach this generic text plus the detail. A Falha value
    // outside the listed cases also ends here.
    return comDetalhe(QStringLiteral("Não foi possível usar o servidor \"%1\".").arg(c.servidor), detalhe);
}

Diagnostico diagnostico(Falha falha, const ArquivoConfiguracao::Configuracao &c, const QString &detalhe)
{
    // No certificates are attached. Even for a certificate failure the text then carries no
    // fingerprints.
    return {falha, mensagem(falha, c, detalhe), Certificados()};
}

Diagnostico diagnostico(Falha falha, const ArquivoConfiguracao::Configuracao &c, const Certificados &certificados,
                        const QString &detalhe)
{
    const QString texto = mensagemDoCertificado(falha, c, certificados, detalhe);
    // An empty text means a failure that has no certificate message, so it gets the ordinary one.
    // The certificates are kept in the Diagnostico either way.
    return {falha, texto.isEmpty() ? mensagem(falha, c, detalhe) : texto, certificados};
}

} // namespace ServidorFalhas

/*
 * Builds the user-facing texts of the shared archive: the status-bar line and its tool tip for
 * each situation, the offer to send older consultations, the connection test's result and notes,
 * and the rich-text certificate questions. Every function only formats its arguments and constants
 * and reads no stored state, so the callers decide when each text applies.
 */
#include "sincronia/sincronia_regras.h"

namespace SincroniaRegras {

using ArquivoCompartilhado::Situacao;

namespace {

QString quantas(int esperando)
{
    // Zero or a negative count reads as none, so a count of -1 never shows as a number.
    return esperando <= 0 ? QStringLiteral("nenhuma consulta") : QStringLiteral("%1 consulta(s)").arg(esperando);
}

} // namespace

QString textoDaSituacao(Situacao situacao, int esperando)
{
    switch (situacao) {
    case Situacao::Desligado:
        // An empty line tells the status-bar caller to hide its label.
        return QString();
    case Situacao::NoAr:
        return esperando > 0 ? QStringLiteral("Arquivo compartilhado no ar: enviando %1").arg(quantas(esperando))
                             : QStringLiteral("Arquivo compartilhado no ar");
    case Situacao::Conectando:
        return QStringLiteral("Arquivo compartilhado: conectando ao servidor...");
    case Situacao::SemSenha:
        return QStringLiteral("Arquivo compartilhado sem a senha: %1 esperando para enviar").arg(quantas(esperando));
    case Situacao::ForaDoAr:
        // ForaDoAr, and any value outside the listed ones, falls through to the return below.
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
    // The caller gives the retry interval in seconds; the status line passes its timer's 30000 ms
    // divided by 1000, so the text reads 30.
    return motivo + QStringLiteral("\n\nO Tarvela tenta de novo a cada %1 segundos. ").arg(segundosEntreTentativas)
         + guardadas;
}

bool pedeAtencao(Situacao situacao)
{
    // These are the two situations where consultations pile up without reaching the server;
    // Conectando does not count.
    return situacao == Situacao::ForaDoAr || situacao == Situacao::SemSenha;
}

QString perguntaDoHistorico(int consultas)
{
    // The text is singular for exactly one consultation and plural otherwise; oferecer only asks
    // when the count is above zero.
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
    // A negative count stands for tables not yet created in the database, and zero for an archive
    // with no rows.
    if (consultasNoServidor < 0)
        return QStringLiteral("A conexão funciona. O arquivo compartilhado ainda não existe neste banco: o Tarvela "
                              "cria as tabelas ao salvar.");
    if (consultasNoServidor == 0)
        return QStringLiteral("A conexão funciona. O arquivo compartilhado ainda não tem consultas.");
    return QStringLiteral("A conexão funciona. O arquivo compartilhado tem %1 consulta(s).").arg(consultasNoServidor);
}

QString notaDoTeste(bool criptografada, ServidorTls::Autenticacao autenticacao)
{
    QStringList notas;
    if (!criptografada)
        notas << QStringLiteral("Atenção: a conexão está sem criptografia (permitida em \"Permitir sem criptografia\"): "
                                "a senha e as consultas passam pela rede como texto aberto.");
    if (autenticacao == ServidorTls::Autenticacao::SenhaAberta)
        notas << QStringLiteral("Atenção: o servidor pediu a senha pelo método \"password\" do pg_hba.conf, que a "
                                "recebe inteira (aqui, dentro da conexão criptografada). O recomendado é "
                                "scram-sha-256, em que a senha nunca passa pela rede: troque password por "
                                "scram-sha-256 na linha do pg_hba.conf e defina a senha de novo (o guia do usuário "
                                "mostra como).");
    else if (autenticacao == ServidorTls::Autenticacao::Md5)
        notas << QStringLiteral("O servidor usa o método \"md5\" do pg_hba.conf, antigo; o recomendado é "
                                "scram-sha-256 (o guia do usuário mostra como).");
    // An encrypted connection whose authentication is neither SenhaAberta nor Md5 gives an empty
    // note; when there are two notes, a blank line separates them.
    return notas.join(QStringLiteral("\n\n"));
}

QString impressaoEmDuasLinhas(const QString &impressao)
{
    // 16 pairs and their colons make 48 characters.
    if (impressao.size() <= 48)
        return impressao;
    // For a 95-character SHA-256 fingerprint (32 pairs and 31 colons), left(47) keeps the first 16
    // pairs. The colon at index 47 is replaced by the line break, and mid(48) starts at the 17th
    // pair, so each line holds 16 pairs.
    return impressao.left(47) + QLatin1Char('\n') + impressao.mid(48);
}

namespace {

QString impressaoHtml(const QString &impressao)
{
    // The fingerprint is escaped before it goes into the pre block, because the boxes show rich
    // text.
    return QStringLiteral("<pre style='font-size: 110%'>%1</pre>").arg(impressaoEmDuasLinhas(impressao).toHtmlEscaped());
}

// Both certificate texts share this block, and each converts it from UTF-8 when inserting it.
const char *const kComoConferir =
    "<p>Para conferir, veja a impressão digital no próprio servidor. No Linux:</p>"
    "<pre>sudo openssl x509 -noout -fingerprint -sha256 \\\n     -in /etc/ssl/certs/ssl-cert-snakeoil.pem</pre>"
    "<p>No Windows, na pasta de dados do PostgreSQL (o guia do usuário mostra o caminho):</p>"
    "<pre>openssl x509 -noout -fingerprint -sha256 -in server.crt</pre>";

} // namespace

QString perguntaDoCertificadoNovo(const ArquivoConfiguracao::Configuracao &c, const QString &impressao)
{
    // The server name is escaped for rich text and the port goes in as a number; the fingerprint
    // block and the checking guide then fill %3 and %4 together.
    return QStringLiteral("<p><b>Primeira conexão com o servidor \"%1\" (porta %2).</b></p>"
                          "<p>Para ter certeza de que é mesmo o servidor da loja, e não outro computador no lugar "
                          "dele, compare a impressão digital (SHA-256) do certificado que ele mostrou:</p>%3%4"
                          "<p>Aceitando, o Tarvela guarda este certificado e passa a entregar a senha só a este "
                          "servidor; se um dia aparecer outro no lugar dele, a conexão é recusada com um aviso.</p>")
        .arg(c.servidor.toHtmlEscaped())
        .arg(c.porta)
        .arg(impressaoHtml(impressao), QString::fromUtf8(kComoConferir));
}

QString avisoDoCertificadoMudou(const ArquivoConfiguracao::Configuracao &c, const QString &aceita, const QString &nova)
{
    // One multi-argument arg call fills %1 to %4 in a single pass: the escaped server, then the
    // accepted and the new fingerprints, then the guide.
    return QStringLiteral("<p><b>O servidor \"%1\" mostrou um certificado diferente do que foi aceito.</b> O Tarvela "
                          "não mandou a senha e não usa o servidor.</p>"
                          "<p>Pode ser outro computador se passando pelo servidor da loja. Também acontece quando o "
                          "certificado do servidor foi trocado de propósito (PostgreSQL reinstalado, computador "
                          "novo).</p><p>Aceito antes:</p>%2<p>Mostrado agora:</p>%3%4"
                          "<p>Só aceite o novo se a impressão digital mostrada agora for a que aparece no servidor.</p>")
        .arg(c.servidor.toHtmlEscaped(), impressaoHtml(aceita), impressaoHtml(nova), QString::fromUtf8(kComoConferir));
}

QString avisoSemCriptografia()
{
    return QStringLiteral("<b>Sem criptografia:</b> se o servidor não oferecer TLS, a senha do servidor e as consultas "
                          "(nomes, CPFs, CNPJs e as respostas do SPC) passam pela rede da loja como texto aberto, e "
                          "qualquer computador ligado nela pode lê-las. Use só numa rede em que você confia, e ligue o "
                          "TLS no servidor assim que puder (o guia do usuário mostra como).");
}

} // namespace SincroniaRegras

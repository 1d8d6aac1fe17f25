/*
 * Keeps one login name and its password hash in the settings store through CfgApp, plus the lock's
 * on/off flag and minutes, and hands the access library callbacks into these functions. The login
 * counts as on only while both the name and the hash are non-empty. desligar and salvarBloqueio
 * make the inactivity lock reload its settings after writing them.
 */
#include "login/auth_sistema.h"

#include "cadastro/api_http.h"
#include "acesso.h"
#include "bloqueio_inatividade.h"
#include "base/cfg_app.h"
#include "login/derivacao_chave.h"
#include "base/enderecos.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace AuthSistema {

namespace {

const QString chaveLogin = QStringLiteral("acesso_login");
const QString chaveHash = QStringLiteral("acesso_senha_hash");
const QString chaveBloqueio = QStringLiteral("bloqueio_ativo");
const QString chaveMinutos = QStringLiteral("bloqueio_minutos");
const QString esquema = QStringLiteral("pbkdf2-sha256");

void falhar(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
}

QByteArray salNovo()
{
    QByteArray sal(bytesDoSal, Qt::Uninitialized);
    for (char &byte : sal)
        byte = char(QRandomGenerator::system()->generate() >> 24);
    return sal;
}

} // namespace

bool loginLigado()
{
    return !CfgApp::valor(chaveLogin).isEmpty() && !CfgApp::valor(chaveHash).isEmpty();
}

QString loginAtual()
{
    return CfgApp::valor(chaveLogin);
}

bool definirCredenciais(const QString &login, const QString &senha, QString *erro)
{
    const QString limpo = login.trimmed();
    if (limpo.isEmpty()) {
        falhar(erro, QStringLiteral("O login não pode ficar em branco."));
        return false;
    }
    // The minimum counts QString units, not bytes of the UTF-8 that is hashed.
    if (senha.size() < 4) {
        falhar(erro, QStringLiteral("A senha precisa ter pelo menos 4 caracteres."));
        return false;
    }
    const QByteArray sal = salNovo();
    const QByteArray chave = DerivacaoChave::pbkdf2Sha256(senha.toUtf8(), sal, iteracoes, bytesDaChave);
    if (chave.size() != bytesDaChave) {
        falhar(erro, QStringLiteral("Não foi possível calcular o resumo da senha."));
        return false;
    }
    const QString hash = montarHash(iteracoes, sal, chave);
    CfgApp::salvar(chaveHash, hash);
    CfgApp::salvar(chaveLogin, limpo);
    // Both values are read back after saving, and a mismatch is reported as a failed write.
    if (CfgApp::valor(chaveLogin) != limpo || CfgApp::valor(chaveHash) != hash) {
        falhar(erro, QStringLiteral("Não foi possível gravar no banco de dados."));
        return false;
    }
    return true;
}

bool verificarCredenciais(const QString &login, const QString &senha, QString *erro)
{
    const QString guardado = CfgApp::valor(chaveLogin);
    const QString textoDoHash = CfgApp::valor(chaveHash);
    const QStringList campos = textoDoHash.split(QLatin1Char('$'), Qt::KeepEmptyParts);
    // A hash not in this scheme reads as no login configured; one in the scheme but damaged is
    // refused later as incorrect.
    if (guardado.isEmpty() || campos.size() != 4 || campos.at(0) != esquema) {
        falhar(erro, QStringLiteral("O login ainda não foi configurado."));
        return false;
    }
    // One message for a wrong login, an unreadable hash or a wrong password, so the text does not
    // say which check failed.
    const QString incorretos = QStringLiteral("Login ou senha incorretos.");
    // The typed login is trimmed and compared ignoring case.
    if (login.trimmed().compare(guardado, Qt::CaseInsensitive) != 0) {
        falhar(erro, incorretos);
        return false;
    }
    HashGuardado hash;
    if (!lerHash(textoDoHash, &hash)) {
        falhar(erro, incorretos);
        return false;
    }
    // The stored count, so hashes made with another count stay valid.
    const QByteArray chave = DerivacaoChave::pbkdf2Sha256(senha.toUtf8(), hash.sal, hash.iteracoes, bytesDaChave);
    if (!iguaisEmTempoConstante(chave, hash.chave)) {
        falhar(erro, incorretos);
        return false;
    }
    return true;
}

void desligar()
{
    CfgApp::salvar(chaveHash, QString());
    CfgApp::salvar(chaveLogin, QString());
    BrivelAcesso::BloqueioInatividade::instancia()->recarregar();
}

bool bloqueioLigado()
{
    // A missing setting counts as on.
    return CfgApp::valor(chaveBloqueio, QStringLiteral("1")) == QStringLiteral("1");
}

int limitarMinutos(int minutos)
{
    return std::clamp(minutos, 1, 120);
}

int bloqueioMinutos()
{
    bool numero = false;
    // A missing setting reads as 10, and text that is not a number also gives 10; any number is
    // clamped, so 0 gives 1 and 500 gives 120.
    const int minutos = CfgApp::valor(chaveMinutos, QStringLiteral("10")).toInt(&numero, 10);
    if (!numero)
        return 10;
    return limitarMinutos(minutos);
}

void salvarBloqueio(bool ligado, int minutos)
{
    CfgApp::salvar(chaveBloqueio, ligado ? QStringLiteral("1") : QStringLiteral("0"));
    CfgApp::salvar(chaveMinutos, QString::number(limitarMinutos(minutos)));
    BrivelAcesso::BloqueioInatividade::instancia()->recarregar();
}

void configurarModuloAcesso()
{
    BrivelAcesso::Produto p;
    p.nome = QStringLiteral("Tarvela");
    p.suporte = QStringLiteral("Fale com o suporte: ") + Enderecos::emailSuporte + QStringLiteral(".");
    p.origemDoEmail = QStringLiteral("do seu Meu cadastro");
    p.loginAtual = &loginAtual;
    p.verificarCredenciais = [](const QString &login, const QString &senha, QString *erro) {
        return verificarCredenciais(login, senha, erro);
    };
    p.definirCredenciais = [](const QString &login, const QString &senha, QString *erro) {
        return definirCredenciais(login, senha, erro);
    };
    p.tokenApi = &ApiHttp::tokenApi;
    p.podeRedefinir = [](QWidget *) { return true; };
    p.requisitar = [](QNetworkAccessManager *rede, const QString &caminho, const QJsonObject &corpo,
                      BrivelAcesso::RespostaServico resposta) {
        // Every request goes out as POST; the reply's text argument is dropped, and nothing is
        // called when no response handler was given.
        ApiHttp::requisitar(rede, "POST", caminho, corpo,
                            [resposta](int status, const QJsonObject &objeto, const QString &) {
                                if (resposta)
                                    resposta(status, objeto);
                            });
    };
    p.minutosBloqueio = &bloqueioMinutos;
    // The lock applies only while a login exists and the lock setting is on.
    p.bloqueioAtivo = [] { return loginLigado() && bloqueioLigado(); };
    BrivelAcesso::configurar(p);
}

} // namespace AuthSistema

/*
 * Reads and writes the registration record, the e-mail flag and the system id in the settings
 * store through CfgApp, and checks a record before it is sent. Registration counts as done as soon
 * as a token is recorded, whether or not the credential store can be read. The e-mail counts as
 * confirmed only when its setting is exactly "1".
 */
#include "cadastro/ativacao.h"

#include "cadastro/api_http.h"
#include "cadastro/ativacao_regras.h"
#include "cadastro/instalacao.h"
#include "base/cfg_app.h"

#include <QRandomGenerator>

namespace Ativacao {

namespace {

const QString kSistema = QStringLiteral("id_sistema");
const QString kConfirmado = QStringLiteral("email_confirmado");

} // namespace

bool ativado()
{
    // The settings row alone: a credential store that is slow or locked must not undo a registration.
    return ApiHttp::temToken();
}

Cadastro cadastro()
{
    Cadastro c;
    c.nome = CfgApp::valor(QStringLiteral("cad_nome"));
    c.email = CfgApp::valor(QStringLiteral("cad_email"));
    c.cidade = CfgApp::valor(QStringLiteral("cad_cidade"));
    c.uf = CfgApp::valor(QStringLiteral("cad_uf"));
    return c;
}

// Trims every field and stores the UF in capitals, the same shape the bodies sent to the service
// use.
void gravarCadastro(const Cadastro &cadastro)
{
    CfgApp::salvar(QStringLiteral("cad_nome"), cadastro.nome.trimmed());
    CfgApp::salvar(QStringLiteral("cad_email"), cadastro.email.trimmed());
    CfgApp::salvar(QStringLiteral("cad_cidade"), cadastro.cidade.trimmed());
    CfgApp::salvar(QStringLiteral("cad_uf"), cadastro.uf.trimmed().toUpper());
}

bool emailConfirmado()
{
    return CfgApp::valor(kConfirmado) == QLatin1String("1");
}

bool emailPendente()
{
    return ativado() && !emailConfirmado();
}

void gravarEmailConfirmado(bool confirmado)
{
    CfgApp::salvar(kConfirmado, confirmado ? QStringLiteral("1") : QStringLiteral("0"));
}

QString instalacaoId()
{
    return Instalacao::id();
}

QString idSistema()
{
    const QString guardado = CfgApp::valor(kSistema).trimmed();
    // A stored id of any other length, empty included, is replaced by a new one, which is saved at
    // once.
    if (guardado.size() == 12)
        return guardado;
    // 32 letters: the lowest 5 bits of each draw pick one, with no value rejected.
    QString novo;
    for (int i = 0; i < 12; ++i)
        novo += AtivacaoRegras::letras.at(int(QRandomGenerator::system()->generate64() & 31));
    CfgApp::salvar(kSistema, novo);
    return novo;
}

// Only name, e-mail and city are checked, so UF may be blank. The e-mail gets either the missing
// message or the invalid one, never both.
ErrosDeCampo faltaParaCadastrar(const Cadastro &cadastro)
{
    ErrosDeCampo falta;
    if (cadastro.nome.trimmed().isEmpty())
        falta.insert(QStringLiteral("nome"), QStringLiteral("obrigatório"));
    const QString email = cadastro.email.trimmed();
    if (email.isEmpty())
        falta.insert(QStringLiteral("email"), QStringLiteral("obrigatório"));
    else if (!AtivacaoRegras::emailValido(email))
        falta.insert(QStringLiteral("email"), QStringLiteral("E-mail inválido."));
    if (cadastro.cidade.trimmed().isEmpty())
        falta.insert(QStringLiteral("cidade"), QStringLiteral("obrigatório"));
    return falta;
}

} // namespace Ativacao

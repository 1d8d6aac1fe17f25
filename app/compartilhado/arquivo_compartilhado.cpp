/*
 * Holds the shared archive's state for the run in one static Estado, and moves its situacao
 * between the Situacao values through mudar. mudar emits situacaoMudou on any change of situation
 * or reason; a change of situation also invalidates the listener's list and emits listaMudou.
 * iniciar reads the settings and the password from the credential store; conectar opens the named
 * connection, prepares the schema, checks the server's identity and tells the Ouvinte before
 * announcing NoAr. falhou and enviarEsperando turn a failed query into ForaDoAr only after a probe
 * shows the connection is gone.
 */
#include "compartilhado/arquivo_compartilhado.h"

#include "base/cfg_app.h"
#include "base/cofre.h"
#include "compartilhado/fila_de_envio.h"
#include "compartilhado/servidor_arquivo.h"
#include "compartilhado/servidor_esquema.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace ArquivoCompartilhado {

namespace {

// Every use of the server goes through this one named connection; servidor() fetches it with open
// set to false, so it is never reopened implicitly.
const QString kConexao = QStringLiteral("tarvela_arquivo_compartilhado");

struct Estado {
    ArquivoConfiguracao::Configuracao config;
    Situacao situacao = Situacao::Desligado;
    QString motivo;
    QString senha;
    QString semCofre;  // why the store gave no password at start-up
    ServidorFalhas::Diagnostico diagnostico;  // of the last attempt to enter
    Ouvinte ouvinte;
};

Estado &estado()
{
    // A function-local static: built on the first call and shared by every function here.
    static Estado e;
    return e;
}

void invalidarLista()
{
    // The listener is optional; until definirOuvinte sets it, the call is skipped.
    if (estado().ouvinte.listaInvalida)
        estado().ouvinte.listaInvalida();
}

// `avisarLista` false: the caller announces the new list itself, once.
void mudar(Situacao nova, const QString &motivo = QString(), bool avisarLista = true)
{
    Estado &e = estado();
    const bool mudou = e.situacao != nova;
    const bool outroMotivo = e.motivo != motivo;
    e.situacao = nova;
    e.motivo = motivo;
    // Same situation with another reason, e.g. ForaDoAr "port closed" to ForaDoAr "connection
    // fell": only situacaoMudou is emitted, since the history's sources did not change.
    if (!mudou) {
        if (outroMotivo)
            Q_EMIT avisos()->situacaoMudou();
        return;
    }
    // Another source for the history: whatever it listed is read again.
    invalidarLista();
    if (nova == Situacao::ForaDoAr)
        qWarning().noquote() << "[Arquivo] fora do ar:" << motivo;
    else if (nova == Situacao::NoAr)
        qInfo().noquote() << "[Arquivo] no ar:" << e.config.servidor;
    Q_EMIT avisos()->situacaoMudou();
    // reconfigurar passes false because it emits listaMudou itself, so listeners hear it once.
    if (avisarLista)
        Q_EMIT avisos()->listaMudou();
}

Situacao semServidor()
{
    const Estado &e = estado();
    if (!e.config.ligado)
        return Situacao::Desligado;
    // Example: on with a password in memory gives Conectando; on with none gives SemSenha.
    return e.senha.isEmpty() ? Situacao::SemSenha : Situacao::Conectando;
}

// The marks of "sent" refer to one archive: reached under another name it is the same one, but a new server
// (or another database) has none of this computer's consultations, which then wait to be sent again.
void conferirIdentidade()
{
    QString identidade;
    // A server that gives no identity, or an empty one, leaves the stored mark and the queue
    // alone.
    if (!ServidorEsquema::lerIdentidade(servidor(), &identidade) || identidade.isEmpty())
        return;
    const QString chave = QStringLiteral("arquivo_identidade");
    const QString conhecida = CfgApp::valor(chave);
    if (conhecida == identidade)
        return;
    QString erro;
    // The first identity ever seen is only stored; a different one puts every sent consultation
    // back in the queue, and it is stored only when that succeeded, so a failed re-queue is tried
    // again at the next connection.
    if (!conhecida.isEmpty() && !FilaDeEnvio::esperarTodasDeNovo(&erro)) {
        qWarning().noquote() << "[Arquivo] reenvio:" << erro;
        return;
    }
    CfgApp::salvar(chave, identidade);
}

} // namespace

Avisos *avisos()
{
    static Avisos a;
    return &a;
}

void iniciar()
{
    Estado &e = estado();
    // Any earlier connection is closed so the settings read below are the ones the next conectar
    // uses.
    ServidorArquivo::fechar(kConexao);
    e.config = ArquivoConfiguracao::lerConfiguracao();
    e.senha.clear();
    e.semCofre.clear();
    if (e.config.ligado) {
        QString senha;
        QString erro;
        const Cofre::Resultado r = Cofre::ler(QLatin1String(ArquivoConfiguracao::kNomeDaSenha), &senha, &erro);
        // A password read as Ok but empty counts as missing; the user sees the store's own error
        // when there is no store, and a fixed message otherwise.
        if (r == Cofre::Resultado::Ok && !senha.isEmpty())
            e.senha = senha;
        else
            e.semCofre = r == Cofre::Resultado::SemCofre
                             ? erro
                             : QStringLiteral("A senha do arquivo compartilhado não está no cofre de senhas deste "
                                              "computador.");
    }
    // Set directly instead of through mudar, so start-up emits no signal; only the listener is
    // told the list is invalid.
    e.situacao = semServidor();
    e.motivo.clear();
    invalidarLista();
}

const ArquivoConfiguracao::Configuracao &configuracao()
{
    return estado().config;
}

void reconfigurar(const ArquivoConfiguracao::Configuracao &c)
{
    Estado &e = estado();
    ServidorArquivo::fechar(kConexao);
    e.config = c;
    // `false` here because listaMudou is emitted below, after configuracaoMudou.
    mudar(semServidor(), QString(), false);
    invalidarLista();
    Q_EMIT avisos()->configuracaoMudou();
    Q_EMIT avisos()->listaMudou();
}

bool ligado()
{
    return estado().config.ligado;
}

bool noAr()
{
    return estado().situacao == Situacao::NoAr;
}

Situacao situacao()
{
    return estado().situacao;
}

QString motivo()
{
    return estado().motivo;
}

bool temSenha()
{
    return !estado().senha.isEmpty();
}

QString senha()
{
    return estado().senha;
}

void definirSenha(const QString &senha)
{
    estado().senha = senha;
    // Only leaves SemSenha: with a password in memory semServidor gives Conectando; any other
    // situation stays as it is.
    if (estado().situacao == Situacao::SemSenha && !senha.isEmpty())
        mudar(semServidor());
}

bool guardarSenha(const QString &senha, QString *motivo)
{
    // In memory first, so the password serves this run even when the store refuses it.
    definirSenha(senha);
    QString erro;
    if (Cofre::guardar(QLatin1String(ArquivoConfiguracao::kNomeDaSenha), senha, &erro) == Cofre::Resultado::Ok) {
        estado().semCofre.clear();
        return true;
    }
    estado().semCofre = erro;
    if (motivo)
        *motivo = erro;
    return false;
}

bool precisaDaSenha(QString *motivo)
{
    const Estado &e = estado();
    if (motivo)
        *motivo = e.semCofre;
    return e.config.ligado && e.senha.isEmpty();
}

bool conectar(bool sondar)
{
    Estado &e = estado();
    if (!e.config.ligado)
        return false;
    if (e.senha.isEmpty()) {
        mudar(Situacao::SemSenha, QStringLiteral("Falta a senha do arquivo compartilhado."));
        return false;
    }
    // Closed before each attempt so an old connection of the same name is replaced.
    ServidorArquivo::fechar(kConexao);
    ServidorFalhas::Diagnostico d;
    // The schema is prepared only when opening succeeded; the diagnostic is kept whichever step
    // failed.
    const bool entrou = ServidorArquivo::abrir(kConexao, e.config, e.senha, sondar, &d)
                        && ServidorEsquema::preparar(QSqlDatabase::database(kConexao, false), e.config, false, &d);
    e.diagnostico = d;
    if (!entrou) {
        // Closed again so a half-open connection does not stay under the name.
        ServidorArquivo::fechar(kConexao);
        mudar(Situacao::ForaDoAr, d.mensagem);
        return false;
    }
    // The identity is checked before the listener and before NoAr, so consultations put back in
    // the queue are already counted when others learn the server is in use.
    conferirIdentidade();
    if (e.ouvinte.entrou)
        e.ouvinte.entrou(servidor());
    mudar(Situacao::NoAr);
    return true;
}

const ServidorFalhas::Diagnostico &ultimoDiagnostico()
{
    return estado().diagnostico;
}

void marcarForaDoAr(const QString &motivo)
{
    // Ignored while the archive is off, so a late probe cannot turn Desligado into ForaDoAr.
    if (ligado())
        mudar(Situacao::ForaDoAr, motivo);
}

void desconectar()
{
    ServidorArquivo::fechar(kConexao);
    mudar(semServidor());
}

QSqlDatabase servidor()
{
    return QSqlDatabase::database(kConexao, false);
}

bool falhou(const QSqlError &erro)
{
    if (!noAr())
        return false;
    {
        // If SELECT 1 still runs, the failure belonged to that query alone: it is logged and the
        // archive stays in use.
        QSqlQuery viva(servidor());
        if (viva.exec(QStringLiteral("SELECT 1"))) {
            qWarning().noquote() << "[Arquivo] consulta ao servidor falhou:" << erro.text();
            return false;
        }
    }
    // The queries of the caller still hold the connection; it is removed at the next attempt.
    servidor().close();
    const QString detalhe = erro.databaseText().trimmed();
    // Example: server "loja" with database text "timeout" gives the reason "A conexão com o
    // servidor "loja" caiu. (timeout)"; empty text leaves out the parenthesis.
    mudar(Situacao::ForaDoAr, QStringLiteral("A conexão com o servidor \"%1\" caiu.%2")
                                  .arg(estado().config.servidor,
                                       detalhe.isEmpty() ? QString() : QStringLiteral(" (") + detalhe + QLatin1Char(')')));
    return true;
}

EnvioArquivo::Resultado enviarEsperando(int maximo)
{
    EnvioArquivo::Resultado r;
    if (!noAr())
        return r;
    r = EnvioArquivo::enviar(servidor(), maximo);
    if (r.enviadas > 0) {
        // Rows listed as waiting are on the server now, under other ids.
        invalidarLista();
        Q_EMIT avisos()->situacaoMudou();
    }
    if (!r.ok) {
        // A server error goes through falhou; when that finds the connection gone the new reason
        // speaks for it, otherwise the error is logged here.
        if (!r.doServidor || !falhou(QSqlError(QString(), r.erro)))
            qWarning().noquote() << "[Arquivo] envio:" << r.erro;
    }
    return r;
}

EnvioArquivo::Resultado gravada()
{
    if (!noAr()) {
        // Nothing can be sent, but the number waiting grew, so listeners are told to refresh it.
        Q_EMIT avisos()->situacaoMudou();
        return EnvioArquivo::Resultado();
    }
    return enviarEsperando();
}

int esperando()
{
    return FilaDeEnvio::esperando();
}

void definirOuvinte(const Ouvinte &ouvinte)
{
    estado().ouvinte = ouvinte;
}

} // namespace ArquivoCompartilhado

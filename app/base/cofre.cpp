/*
 * Sends guardar, ler and apagar through a replaceable Armazem, which starts as the system's store.
 * The system's store turns each asynchronous QtKeychain job into a blocking call. It runs a local
 * event loop until the job finishes or the shared time limit fires. QtKeychain's error codes then
 * become a Resultado and a Portuguese text for the user.
 */
#include "base/cofre.h"

#include <qt6keychain/keychain.h>

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

namespace Cofre {

namespace {

// Milliseconds, shared by every job; definirTempoLimite never lets it drop below 1.
int g_limiteMs = 10000;

// Built on first use, so the system's store is made the first time any call, or even usarArmazem,
// reaches here.
Armazem &atual()
{
    static Armazem armazem = armazemDoSistema();
    return armazem;
}

void preencher(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
}

// Starts the job and waits for it, at most the time limit. A job that outlives the wait finishes on its own
// and deletes itself; nothing here is touched by it then.
Resultado esperar(QKeychain::Job *job, QString *erro, const std::function<void(QKeychain::Job *)> &aoTerminar = {})
{
    job->setAutoDelete(true);
    // Never a plain-text file in place of the store.
    job->setInsecureFallback(false);
    // The handler writes these locals. Because `espera` is its context object, leaving this
    // function disconnects it, so a late finish cannot reach them.
    QEventLoop espera;
    bool terminou = false;
    QKeychain::Error codigo = QKeychain::OtherError;
    QString texto;
    QObject::connect(job, &QKeychain::Job::finished, &espera, [&](QKeychain::Job *j) {
        terminou = true;
        codigo = j->error();
        texto = j->errorString();
        if (codigo == QKeychain::NoError && aoTerminar)
            aoTerminar(j);
        espera.quit();
    });
    // Quits the loop when the limit passes; `terminou` staying false is how a timeout is told
    // apart from a finish.
    QTimer::singleShot(g_limiteMs, &espera, &QEventLoop::quit);
    job->start();
    // A job that finishes during start() has already set `terminou`, and the loop is skipped.
    if (!terminou)
        espera.exec(QEventLoop::ExcludeUserInputEvents);

    if (!terminou) {
        // With 10000 ms the text says 10 seconds; with 500 ms, qMax turns 0 into 1.
        preencher(erro, QStringLiteral("O cofre de senhas do sistema não respondeu em %1 segundos.")
                            .arg(qMax(1, g_limiteMs / 1000)));
        return Resultado::SemCofre;
    }
    if (codigo != QKeychain::NoError && codigo != QKeychain::EntryNotFound) {
        // The store's own words are English and often empty ("Unknown error"): the log keeps them, the user
        // reads ours.
        qInfo().noquote() << "[Cofre] erro" << int(codigo) << texto;
    }
    // EntryNotFound also gets its text here, though the log skipped it.
    if (codigo != QKeychain::NoError)
        preencher(erro, textoDoErro(int(codigo)));
    // Every other code, OtherError included, counts as SemCofre.
    switch (codigo) {
    case QKeychain::NoError:
        return Resultado::Ok;
    case QKeychain::EntryNotFound:
        return Resultado::NaoEncontrado;
    default:
        return Resultado::SemCofre;
    }
}

} // namespace

// OtherError, and any number outside the enum, fall through to the generic text below.
QString textoDoErro(int codigo)
{
    switch (QKeychain::Error(codigo)) {
    case QKeychain::NoError:
        return QString();
    case QKeychain::EntryNotFound:
        return QStringLiteral("Não há nada guardado com esse nome no cofre de senhas.");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("O cofre de senhas do sistema não conseguiu apagar o que estava guardado.");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("O cofre de senhas do sistema não foi aberto: o pedido de acesso foi recusado ou "
                              "cancelado.");
    case QKeychain::AccessDenied:
        return QStringLiteral("O cofre de senhas do sistema recusou o acesso (ele pode estar trancado).");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("O cofre de senhas do sistema não está disponível neste computador (no Linux, nenhum "
                              "chaveiro da sessão está aberto, como o GNOME Keyring ou o KWallet).");
    case QKeychain::NotImplemented:
        return QStringLiteral("O cofre de senhas do sistema não está disponível neste computador (ele não faz "
                              "essa operação).");
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("O cofre de senhas do sistema não está disponível neste computador (ele não respondeu "
                          "como devia).");
}

Armazem armazemDoSistema(const QString &servico)
{
    Armazem a;
    // Each function keeps its own copy of `servico`; the job is made with new and freed by the
    // auto-delete set in esperar.
    a.guardar = [servico](const QString &nome, const QString &segredo, QString *erro) {
        auto *job = new QKeychain::WritePasswordJob(servico);
        job->setKey(nome);
        job->setTextData(segredo);
        return esperar(job, erro);
    };
    a.ler = [servico](const QString &nome, QString *segredo, QString *erro) {
        auto *job = new QKeychain::ReadPasswordJob(servico);
        job->setKey(nome);
        // Runs only on NoError, so after a failure `*segredo` is left as it was.
        return esperar(job, erro, [segredo](QKeychain::Job *j) {
            if (segredo)
                *segredo = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
        });
    };
    a.apagar = [servico](const QString &nome, QString *erro) {
        auto *job = new QKeychain::DeletePasswordJob(servico);
        job->setKey(nome);
        return esperar(job, erro);
    };
    return a;
}

// Every later call uses this store; a function left empty makes that call answer SemCofre.
void usarArmazem(const Armazem &armazem)
{
    atual() = armazem;
}

void usarArmazemDoSistema()
{
    atual() = armazemDoSistema();
}

Armazem armazemEmUso()
{
    return atual();
}

void definirTempoLimite(int ms)
{
    g_limiteMs = qMax(1, ms);
}

Resultado guardar(const QString &nome, const QString &segredo, QString *erro)
{
    // An Armazem may lack any of its functions; this check covers that.
    if (!atual().guardar) {
        preencher(erro, QStringLiteral("Não há cofre de senhas."));
        return Resultado::SemCofre;
    }
    return atual().guardar(nome, segredo, erro);
}

Resultado ler(const QString &nome, QString *segredo, QString *erro)
{
    if (!atual().ler) {
        preencher(erro, QStringLiteral("Não há cofre de senhas."));
        return Resultado::SemCofre;
    }
    return atual().ler(nome, segredo, erro);
}

Resultado apagar(const QString &nome, QString *erro)
{
    if (!atual().apagar) {
        preencher(erro, QStringLiteral("Não há cofre de senhas."));
        return Resultado::SemCofre;
    }
    return atual().apagar(nome, erro);
}

} // namespace Cofre

#pragma once

#include "compartilhado/arquivo_configuracao.h"
#include "compartilhado/envio_arquivo.h"
#include "compartilhado/servidor_falhas.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlError;

// The shared archive while the program runs: whether it is on, whether its server is reachable, the
// password (in memory only), and the connection. The local file stays the place every consultation is
// recorded first; the server gets a copy as soon as it can.
namespace ArquivoCompartilhado {

enum class Situacao {
    Desligado,   // this computer keeps its own archive only
    SemSenha,    // on, but there is no password to enter with
    Conectando,  // on, the first attempt not finished yet
    ForaDoAr,    // on, the server could not be used: see `motivo`
    NoAr,
};

class Avisos : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The situation, or the number of consultations waiting, changed.
    void situacaoMudou();
    // The history's rows may have changed (new ones on the server, sent ones, another source).
    void listaMudou();
    // The user saved other settings: the next attempt uses them.
    void configuracaoMudou();
};
Avisos *avisos();

// History ids: a consultation of the server is listed as this base plus its id there, one of this
// computer's file by its own id, so an id never means two consultations.
inline constexpr qint64 kBaseDoServidor = 100000000000LL;
inline bool ehDoServidor(qint64 id) { return id >= kBaseDoServidor; }

// At start-up: the settings, and the password from the credential store when the archive is on.
void iniciar();
const ArquivoConfiguracao::Configuracao &configuracao();
// After the settings screen stored new settings: leaves the server; the next attempt uses them.
void reconfigurar(const ArquivoConfiguracao::Configuracao &c);

bool ligado();
bool noAr();
Situacao situacao();
// Why the server is not in use, for the user.
QString motivo();

bool temSenha();
QString senha();
// Kept in memory for this run only.
void definirSenha(const QString &senha);
// Into the credential store, and in memory. False, with the reason, when the store cannot keep it: then it
// lives in memory until the program closes, and is asked again at the next start.
bool guardarSenha(const QString &senha, QString *motivo = nullptr);
// Whether start-up must ask for the password (on, and the store gave none); `motivo` says why.
bool precisaDaSenha(QString *motivo = nullptr);

// Enters the server now. With `sondar` false the caller found the port answering already.
bool conectar(bool sondar = true);
// What the last `conectar` found (a certificate waiting for the user's yes, a changed one, ...).
const ServidorFalhas::Diagnostico &ultimoDiagnostico();
// Records that an attempt found the server away (the port did not answer).
void marcarForaDoAr(const QString &motivo);
void desconectar();

// The connection to the server; use it only while `noAr`.
QSqlDatabase servidor();
// A query on the server failed: if the connection is gone, the archive goes away (and `true` comes back).
bool falhou(const QSqlError &erro);

// A consultation was just recorded in this computer's file and put on its way: sends what waits now, when the
// server is in use (else only announces the new number waiting).
EnvioArquivo::Resultado gravada();
// Sends at most `maximo` waiting consultations (all with a negative number).
EnvioArquivo::Resultado enviarEsperando(int maximo = -1);
int esperando();

// What the archive's door hears from the connection, which itself knows nothing of consultations or settings.
struct Ouvinte {
    // Just entered the server, before anyone is told it is in use.
    std::function<void(QSqlDatabase servidor)> entrou;
    // The history's rows may have changed other than by new ones of the server: a source switched (the archive
    // turned on or off, the server entered or lost, other settings), or waiting ones were sent.
    std::function<void()> listaInvalida;
};
void definirOuvinte(const Ouvinte &ouvinte);

} // namespace ArquivoCompartilhado

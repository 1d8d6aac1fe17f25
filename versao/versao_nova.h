#pragma once

#include "versao_tipos.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QWidget;

// The update library: learns of a newer version of the host program on the maker's download site
// and hands over to the separate updater. It knows the host only through `Programa`.
namespace BrivelVersao {

// Fetches the version document and announces a newer version; one check at a time.
class VersaoNova : public QObject
{
    Q_OBJECT
public:
    // The network access manager is lent, never owned.
    VersaoNova(QNetworkAccessManager *rede, const Programa &programa, QObject *parent = nullptr);

    // Starts one check; does nothing while one is in flight, without a network or without a usable description.
    void verificar();
    bool emAndamento() const { return emAndamento_; }

    // The updater beside the program ("instalador/instalador.exe") when it is there; empty otherwise.
    static QString caminhoAtualizador();
    // Starts the updater detached, from its own folder. When it is missing or does not start, a
    // warning box over `pai` (may be null) tells the user what to do; true when it started.
    static bool abrirAtualizador(QWidget *pai, const Programa &programa);

Q_SIGNALS:
    void disponivel(const QString &versao, const QString &notas);

private:
    QPointer<QNetworkAccessManager> rede_;
    Programa programa_;
    bool emAndamento_ = false;
};

// Puts in place a new updater that an update left in "instalador-novo"; run once at every start.
void trocarInstaladorSeHouverNovo();

} // namespace BrivelVersao

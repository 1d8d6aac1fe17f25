#include "cofre.h"

#include <QHash>

namespace Testes {

namespace {

// Tests never write to the computer's own keyring: a store in memory, alive for the whole program.
Cofre::Armazem cofreEmMemoria()
{
    static QHash<QString, QString> segredos;
    Cofre::Armazem a;
    a.guardar = [](const QString &nome, const QString &segredo, QString *) {
        segredos.insert(nome, segredo);
        return Cofre::Resultado::Ok;
    };
    a.ler = [](const QString &nome, QString *segredo, QString *) {
        if (!segredos.contains(nome))
            return Cofre::Resultado::NaoEncontrado;
        *segredo = segredos.value(nome);
        return Cofre::Resultado::Ok;
    };
    a.apagar = [](const QString &nome, QString *) {
        return segredos.remove(nome) ? Cofre::Resultado::Ok : Cofre::Resultado::NaoEncontrado;
    };
    return a;
}

const bool isolado = (Cofre::usarArmazem(cofreEmMemoria()), true);

} // namespace

} // namespace Testes

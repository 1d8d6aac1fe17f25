#pragma once

#include <QMap>
#include <QString>

// The plain records of the registration, shared by the service calls and their rules.
namespace Ativacao {

struct Cadastro {
    QString nome;
    QString email;
    QString cidade;
    QString uf;
};

// Field key -> server's message for it (sorted by key).
using ErrosDeCampo = QMap<QString, QString>;

} // namespace Ativacao

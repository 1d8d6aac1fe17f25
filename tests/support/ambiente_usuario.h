#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a fresh temporary home for one test, and the system data
// folders (XDG_DATA_DIRS) at an empty temporary one; puts the previous values back when it goes
// out of scope.
namespace Testes {

class CasaTemporaria
{
public:
    CasaTemporaria();
    ~CasaTemporaria();
    CasaTemporaria(const CasaTemporaria &) = delete;
    CasaTemporaria &operator=(const CasaTemporaria &) = delete;

    bool valida() const { return pasta_.isValid(); }
    QString home() const;        // $HOME
    QString dados() const;       // $XDG_DATA_HOME
    QString configuracao() const; // $XDG_CONFIG_HOME
    QString sistema() const;      // $XDG_DATA_DIRS (one folder, not under the home)

    // Every file under the temporary home, relative to it, sorted.
    QStringList arquivos() const;

private:
    QTemporaryDir pasta_;
    QList<QPair<QByteArray, QByteArray>> anteriores_;
    QList<QByteArray> ausentes_;
};

} // namespace Testes

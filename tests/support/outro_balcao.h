#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A second program instance for tests of several counters: this test's own executable, copied into a
// program folder of its own (so it keeps its own local file), run with "--balcao" and the given arguments.
// The test's main hands such a run to its own code instead of the test functions.
namespace Testes {

class OutroBalcao
{
public:
    OutroBalcao();

    struct Saida {
        int codigo = -1;
        bool terminou = false;  // false when it crashed, was killed or ran out of time
        QString texto;          // what it wrote (standard output and error)
    };
    Saida executar(const QStringList &argumentos, const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment(),
                   int limiteMs = 60000) const;

    QString pasta() const { return pasta_.path(); }
    bool valido() const { return !programa_.isEmpty(); }

private:
    QTemporaryDir pasta_;
    QString programa_;
};

// Whether this process is such a second instance.
bool ehOutroBalcao(int argc, char **argv);

} // namespace Testes

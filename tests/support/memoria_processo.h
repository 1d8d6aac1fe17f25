#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Looks for secrets in this process's own memory: every readable region that /proc/self/maps
// lists, read through /proc/self/mem (Linux only; elsewhere nothing is read).
namespace Testes {

struct AchadoNaMemoria {
    int agulha = 0;          // index into the needles given
    quintptr endereco = 0;
    QString regiao;          // the mapping's name: a file, [heap], [stack] or empty (anonymous)
    QByteArray antes;        // up to 32 bytes before the hit, to tell whose copy it is
    QByteArray depois;       // up to 32 bytes after it
};

struct VarreduraDeMemoria {
    bool possivel = false;   // false where /proc/self/mem cannot be read
    qint64 bytesLidos = 0;
    int regioesLidas = 0;
    int regioesPuladas = 0;  // reservations larger than 4 GB (a sanitizer's shadow memory)
    QList<AchadoNaMemoria> achados;
};

// The needles' own bytes, and the buffer the scan reads into, are left out.
VarreduraDeMemoria varrerMemoria(const QList<QByteArray> &agulhas);

// One line per hit: needle, address, region, and the bytes around it (printable ASCII, dots for the rest).
QString descrever(const AchadoNaMemoria &achado);

// Zero-fills a buffer of the test's own through a volatile pointer, then empties it.
void apagarSegredo(QByteArray &segredo);

} // namespace Testes

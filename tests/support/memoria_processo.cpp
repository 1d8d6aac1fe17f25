/*
 * Searches this process's own readable memory for given byte strings and reports every hit that
 * lies outside the needles' own storage and the scan's buffer. varrerMemoria reads /proc/self/maps
 * once. It then walks each readable region in 1 MiB pieces, reading them with pread on
 * /proc/self/mem into an anonymous mapping. It compares bytes with igual so that the comparison
 * leaves no copy of a needle behind. descrever turns a hit into one line, using legivel to mask
 * its context bytes. apagarSegredo zero-fills a buffer of the caller's.
 */
#include "memoria_processo.h"

#include <QFile>


#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Testes {

namespace {

// A half-open address range from inicio up to but excluding fim. An empty needle gives inicio ==
// fim, which contains nothing, so it excludes no address.
struct Faixa {
    quintptr inicio = 0;
    quintptr fim = 0;
    bool contem(quintptr p) const { return p >= inicio && p < fim; }
};

// Byte by byte through volatile reads: memcmp and vectorised loops load the needle into vector
// registers, which the dynamic loader's first-call trampoline then saves on the stack, where the
// scan would find the test's own copy.
bool igual(const char *p, const QByteArray &agulha)
{
    // Reads exactly agulha.size() bytes from p, so the caller must make sure that many bytes are
    // readable there. The scan loop checks p + size against the end of what was read.
    const volatile char *a = agulha.constData();
    const volatile char *b = p;
    for (qsizetype i = 0; i < agulha.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Every byte outside 32..126 becomes a dot, so "a\nb" prints as "a.b". Bytes 0x80 and above fail
// the range test whether char is signed or not.
QByteArray legivel(const QByteArray &bytes)
{
    QByteArray s;
    for (const char c : bytes)
        s += (c >= 32 && c < 127) ? c : '.';
    return s;
}

} // namespace

void apagarSegredo(QByteArray &segredo)
{
    // data() detaches a shared buffer first, so the stores go to this array's own bytes. The
    // volatile pointer keeps the zeroing from being dropped before clear().
    volatile char *p = segredo.data();
    for (qsizetype i = 0; i < segredo.size(); ++i)
        p[i] = 0;
    segredo.clear();
}

QString descrever(const AchadoNaMemoria &a)
{
    // The address is in hex without padding. An empty region name shows as anônima.
    return QStringLiteral("agulha %1 em 0x%2 (%3): [%4]<segredo>[%5]")
        .arg(a.agulha)
        .arg(a.endereco, 0, 16)
        .arg(a.regiao.isEmpty() ? QStringLiteral("anônima") : a.regiao,
             QString::fromLatin1(legivel(a.antes)), QString::fromLatin1(legivel(a.depois)));
}

VarreduraDeMemoria varrerMemoria(const QList<QByteArray> &agulhas)
{
    VarreduraDeMemoria v;
#ifdef Q_OS_LINUX
    QList<Faixa> ignorar;
    // Starts at 1 so that with no needles, or only empty ones, the overlap between pieces (maior -
    // 1) is zero rather than negative.
    qsizetype maior = 1;
    for (const QByteArray &a : agulhas) {
        ignorar << Faixa{quintptr(a.constData()), quintptr(a.constData()) + quintptr(a.size())};
        maior = qMax(maior, a.size());
    }
    // The reading buffer is a mapping of its own, so that it never reads itself.
    constexpr size_t kPedaco = 1 << 20;
    // One piece plus the longest needle, with 64 bytes spare. For example, a longest needle of 40
    // bytes gives 1048576 + 40 + 64 bytes.
    const size_t tamanhoBuffer = kPedaco + size_t(maior) + 64;
    void *mapa = ::mmap(nullptr, tamanhoBuffer, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapa == MAP_FAILED)
        return v;
    auto *buffer = static_cast<char *>(mapa);
    // Any hit inside the buffer is a copy the scan itself made, so the whole buffer is excluded
    // like the needles.
    ignorar << Faixa{quintptr(buffer), quintptr(buffer) + tamanhoBuffer};

    QFile mapas(QStringLiteral("/proc/self/maps"));
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    // The scan needs both files. Whichever one did open is released before returning with possivel
    // still false.
    if (mem < 0 || !mapas.open(QIODevice::ReadOnly)) {
        if (mem >= 0)
            ::close(mem);
        ::munmap(mapa, tamanhoBuffer);
        return v;
    }
    v.possivel = true;
    // Read the list once: the scan itself must not change what it walks.
    const QList<QByteArray> linhas = mapas.readAll().split('\n');
    for (const QByteArray &linha : linhas) {
        // After simplified() the fields are: range, permissions, offset, device, inode and, when
        // present, the path. Only regions whose permissions begin with 'r' are read.
        const QList<QByteArray> campos = linha.simplified().split(' ');
        if (campos.size() < 5 || campos.at(1).size() < 1 || campos.at(1).at(0) != 'r')
            continue;
        const QString nome = campos.size() >= 6 ? QString::fromLocal8Bit(campos.at(5)) : QString();
        // These two are skipped by name even when the maps line marks them readable.
        if (nome == QLatin1String("[vvar]") || nome == QLatin1String("[vsyscall]"))
            continue;
        const QList<QByteArray> limites = campos.at(0).split('-');
        bool ok1 = false, ok2 = false;
        const quintptr inicio = limites.value(0).toULongLong(&ok1, 16);
        const quintptr fim = limites.value(1).toULongLong(&ok2, 16);
        // A range that fails to parse as hex, or an empty or inverted one, is ignored without
        // being counted.
        if (!ok1 || !ok2 || fim <= inicio)
            continue;
        // Regions over 4 GiB (4 << 30 bytes) are counted in regioesPuladas and never read.
        if (fim - inicio > (quintptr(4) << 30)) {
            ++v.regioesPuladas;
            continue;
        }
        ++v.regioesLidas;
        // Pieces overlap by a needle's length, so nothing that straddles two pieces is missed.
        for (quintptr pos = inicio; pos < fim; pos += kPedaco) {
            // Asks for up to kPedaco + maior - 1 bytes so that a needle starting in the piece's
            // last byte still fits, cut short at fim. With an 8-byte longest needle each full read
            // asks for 1048583 bytes.
            const size_t quero = size_t(qMin<quintptr>(kPedaco + quintptr(maior) - 1, fim - pos));
            const ssize_t lidos = ::pread(mem, buffer, quero, off_t(pos));
            // A failed or empty read skips only this piece. The region's next piece is still
            // tried.
            if (lidos <= 0)
                continue;
            // Counts only the piece's own bytes, not the overlap that the next piece reads again.
            v.bytesLidos += qMin<qint64>(lidos, qint64(kPedaco));
            for (int n = 0; n < agulhas.size(); ++n) {
                const QByteArray &agulha = agulhas.at(n);
                if (agulha.isEmpty())
                    continue;
                const char *fimLido = buffer + lidos;
                for (const char *p = buffer; p + agulha.size() <= fimLido; ++p) {
                    const quintptr endereco = pos + quintptr(p - buffer);
                    // A match starting in the overlap is left to the next piece, which sees it at
                    // its own start, so no hit is reported twice.
                    if (igual(p, agulha) && endereco < pos + kPedaco) {
                        bool dosTestes = false;
                        for (const Faixa &f : ignorar)
                            dosTestes = dosTestes || f.contem(endereco);
                        if (!dosTestes) {
                            AchadoNaMemoria a;
                            a.agulha = n;
                            a.endereco = endereco;
                            a.regiao = nome;
                            // Context is up to 32 bytes on each side. Before the hit it is clipped
                            // at the buffer's start (the piece's start address); after the hit it
                            // is clipped at the end of the bytes read.
                            const qsizetype de = qMax<qsizetype>(0, (p - buffer) - 32);
                            a.antes = QByteArray(buffer + de, (p - buffer) - de);
                            a.depois = QByteArray(p + agulha.size(), qMin<qsizetype>(32, fimLido - p - agulha.size()));
                            v.achados << a;
                        }
                    }
                }
            }
        }
    }
    ::close(mem);
    ::munmap(mapa, tamanhoBuffer);
#else
    // Off Linux the result stays empty with possivel false.
    Q_UNUSED(agulhas);
#endif
    return v;
}

} // namespace Testes

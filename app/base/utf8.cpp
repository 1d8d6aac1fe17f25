/*
 * Encodes UTF-16 text as UTF-8 by hand. escrever writes into the caller's buffer and returns where
 * it stopped; acrescentar grows a QByteArray to the worst case, lets escrever fill it, then
 * shrinks it to the bytes written.
 */
#include "base/utf8.h"

#include <QChar>

namespace Utf8 {

char *escrever(QStringView texto, char *destino)
{
    uchar *p = reinterpret_cast<uchar *>(destino);
    const qsizetype tamanho = texto.size();
    for (qsizetype i = 0; i < tamanho; ++i) {
        char32_t c = texto.at(i).unicode();
        if (c < 0x80) {
            *p++ = uchar(c);
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < tamanho && QChar::isLowSurrogate(texto.at(i + 1).unicode())) {
                c = QChar::surrogateToUcs4(char16_t(c), texto.at(++i).unicode());
            } else {
                *p++ = '?';
                continue;
            }
        }
        // Example: é (U+00E9) is below 0x800, so it gives 0xC3 here and 0xA9 from the shared last
        // byte below.
        if (c < 0x800) {
            *p++ = uchar(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = uchar(0xE0 | (c >> 12));
            *p++ = uchar(0x80 | ((c >> 6) & 0x3F));
        } else {
            *p++ = uchar(0xF0 | (c >> 18));
            *p++ = uchar(0x80 | ((c >> 12) & 0x3F));
            *p++ = uchar(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = uchar(0x80 | (c & 0x3F));
    }
    return reinterpret_cast<char *>(p);
}

void acrescentar(QStringView texto, QByteArray &saida)
{
    const qsizetype inicio = saida.size();
    // Three bytes per unit at most: a pair of surrogates (two units) takes four.
    saida.resize(inicio + 3 * texto.size());
    // The end pointer minus the start of the data is the real size, so the spare worst-case room
    // is dropped.
    saida.resize(escrever(texto, saida.data() + inicio) - saida.constData());
}

} // namespace Utf8

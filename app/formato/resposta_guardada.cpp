#include "formato/resposta_guardada.h"

namespace RespostaGuardada {

QString codificar(const QByteArray &resposta)
{
    return QString::fromLatin1(qCompress(resposta, 9).toBase64());
}

QByteArray decodificar(const QString &texto)
{
    const auto decodificado = QByteArray::fromBase64Encoding(texto.toLatin1());
    if (!decodificado || decodificado.decoded.size() < 4)
        return QByteArray();
    // qUncompress reserves what the prefix declares (up to 4 GB) before it reads the stream:
    // a damaged prefix is refused here. Deflate never expands more than 1032 to 1.
    const auto *p = reinterpret_cast<const uchar *>(decodificado.decoded.constData());
    const quint64 declarado = quint64(p[0]) << 24 | quint64(p[1]) << 16 | quint64(p[2]) << 8 | p[3];
    if (declarado > quint64(kMaior) || declarado > 1032 * quint64(decodificado.decoded.size() - 4))
        return QByteArray();
    return qUncompress(decodificado.decoded);
}

} // namespace RespostaGuardada

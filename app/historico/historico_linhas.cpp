#include "historico/historico_linhas.h"

#include "historico/busca_historico.h"
#include "base/utf8.h"

#include <cstring>

namespace {

// "yyyy-MM-dd HH:mm:ss" as the number yyyyMMddHHmmss, which orders as the text does; -1 for another shape.
qint64 quandoEmNumero(QStringView s)
{
    static const char forma[] = "0000-00-00 00:00:00";
    if (s.size() != 19)
        return -1;
    qint64 n = 0;
    for (int i = 0; i < 19; ++i) {
        const char16_t c = s.at(i).unicode();
        if (forma[i] != '0') {
            if (c != char16_t(forma[i]))
                return -1;
        } else if (c < u'0' || c > u'9') {
            return -1;
        } else {
            n = n * 10 + (c - u'0');
        }
    }
    return n;
}

QByteArray quandoEmTexto(qint64 n)
{
    QByteArray s("0000-00-00 00:00:00");
    for (int i = 18; i >= 0; --i) {
        if (s.at(i) == '0') {
            s[i] = char('0' + n % 10);
            n /= 10;
        }
    }
    return s;
}

} // namespace

void LinhasDoHistorico::limpar()
{
    textos_.clear();
    usado_ = 0;
    linhas_.clear();
    maiorId_ = 0;
}

void LinhasDoHistorico::reservar(qint64 linhas)
{
    // Pages never written take no memory; about 80 bytes of text a row.
    linhas_.reserve(linhas_.size() + linhas);
    textos_.resize(qMax(textos_.size(), usado_ + linhas * 96));
}

void LinhasDoHistorico::encolher()
{
    textos_.resize(usado_);
    textos_.squeeze();
    linhas_.squeeze();
}

void LinhasDoHistorico::guardar(const Consultas::Resumo &r)
{
    Linha l;
    l.id = r.id;
    l.restricao = r.restricao;
    l.producao = r.producao;
    l.inicio = quint32(usado_);
    // The usual time takes a number, not text.
    l.quando = quandoEmNumero(r.consultadoEm);
    // Far beyond any real name, document or protocol; a longer text is cut in the list only.
    auto corte = [](QStringView s) { return s.left(0xFFFF / 3); };
    const QStringView textos[] = {l.quando >= 0 ? QStringView() : corte(r.consultadoEm), corte(r.nome),
                                  corte(r.documento), corte(r.protocolo)};

    // One room for the whole row, written in place: at most three bytes a unit, and one a unit of the folded name.
    qsizetype unidades = textos[Nome].size();
    for (const QStringView t : textos)
        unidades += t.size();
    if (usado_ + 3 * unidades > textos_.size())
        textos_.resize(qMax(2 * textos_.size(), usado_ + 3 * unidades));
    char *const inicio = textos_.data() + usado_;
    char *p = inicio;
    for (int c = 0; c < NomeDobrado; ++c) {
        char *fim = Utf8::escrever(textos[c], p);
        l.tamanho[c] = quint16(fim - p);
        p = fim;
    }
    if (char *fim = BuscaHistorico::dobrarAscii(textos[Nome], p)) {
        l.tamanho[NomeDobrado] = quint16(fim - p);
        usado_ += fim - inicio;
    } else {
        // A letter beyond Latin: the long way, which may take more room.
        usado_ += p - inicio;
        QByteArray dobrado;
        BuscaHistorico::dobrarEmUtf8(textos[Nome], dobrado);
        dobrado.truncate(0xFFFF);
        if (usado_ + dobrado.size() > textos_.size())
            textos_.resize(qMax(2 * textos_.size(), usado_ + dobrado.size()));
        std::memcpy(textos_.data() + usado_, dobrado.constData(), dobrado.size());
        usado_ += dobrado.size();
        l.tamanho[NomeDobrado] = quint16(dobrado.size());
    }
    linhas_.append(l);
    maiorId_ = qMax(maiorId_, r.id);
}

QByteArrayView LinhasDoHistorico::campo(int i, Campo qual) const
{
    const Linha &l = linhas_.at(i);
    qsizetype inicio = l.inicio;
    for (int c = 0; c < qual; ++c)
        inicio += l.tamanho[c];
    return QByteArrayView(textos_.constData() + inicio, l.tamanho[qual]);
}

QByteArray LinhasDoHistorico::quandoEmBytes(int i) const
{
    const qint64 quando = linhas_.at(i).quando;
    return quando >= 0 ? quandoEmTexto(quando) : campo(i, Quando).toByteArray();
}

QString LinhasDoHistorico::consultadoEm(int i) const
{
    return QString::fromUtf8(quandoEmBytes(i));
}

QString LinhasDoHistorico::nome(int i) const
{
    return QString::fromUtf8(campo(i, Nome));
}

QString LinhasDoHistorico::documento(int i) const
{
    return QString::fromUtf8(campo(i, Documento));
}

QString LinhasDoHistorico::protocolo(int i) const
{
    return QString::fromUtf8(campo(i, Protocolo));
}

QByteArrayView LinhasDoHistorico::nomeDobrado(int i) const
{
    return campo(i, NomeDobrado);
}

QByteArrayView LinhasDoHistorico::documentoUtf8(int i) const
{
    return campo(i, Documento);
}

int LinhasDoHistorico::compararQuando(int a, int b) const
{
    const Linha &la = linhas_.at(a);
    const Linha &lb = linhas_.at(b);
    int c = 0;
    if (la.quando >= 0 && lb.quando >= 0)
        c = la.quando < lb.quando ? -1 : la.quando > lb.quando ? 1 : 0;
    else
        c = QByteArrayView(quandoEmBytes(a)).compare(quandoEmBytes(b));
    if (c != 0)
        return c;
    return la.id < lb.id ? -1 : la.id > lb.id ? 1 : 0;
}

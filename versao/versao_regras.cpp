/*
 * Holds the library's decision and text functions: version parsing and comparison through
 * QVersionNumber, the gate for starting a check, validation of the fetched JSON, the document
 * path, and the strings and style sheet the screens show. lerDocumento chains its checks in order:
 * a JSON object, a matching program, the fixed system name, then maisNova. Any failing step
 * returns the default Anuncio, with novo false.
 */
#include "versao_regras.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace BrivelVersao::Regras {

namespace {

// Only Windows builds are published; every system asks for them, so the name is fixed.
const QString kSistema = QStringLiteral("windows");

} // namespace

QVersionNumber numeros(const QString &texto)
{
    return QVersionNumber::fromString(texto);
}

bool maisNova(const QString &publicada, const QString &atual)
{
    const QVersionNumber nova = numeros(publicada);
    const QVersionNumber rodando = numeros(atual);
    // A null side means an unparsable version; refusing it keeps a garbled document or a broken
    // running version from ever announcing an update.
    if (nova.isNull() || rodando.isNull())
        return false;
    // Example: "0.1.10" against "0.1.4" compares 10 with 4 and gives true, where a plain text
    // comparison would call it older.
    return QVersionNumber::compare(nova, rodando) > 0;
}

bool podeVerificar(bool temRede, bool emAndamento, const Programa &programa)
{
    // The running version must parse, since maisNova can never return true without it; an empty
    // identifier would build a path with an empty segment.
    return temRede && !emAndamento && !programa.programa.isEmpty() && !numeros(programa.versao).isNull();
}

Anuncio lerDocumento(const QByteArray &corpo, const Programa &programa)
{
    Anuncio anuncio;
    const QJsonDocument documento = QJsonDocument::fromJson(corpo);
    if (!documento.isObject())
        return anuncio;
    const QJsonObject objeto = documento.object();
    if (objeto.value(QLatin1String("programa")).toString() != programa.programa
        || objeto.value(QLatin1String("sistema")).toString() != kSistema)
        return anuncio;
    const QString versao = objeto.value(QLatin1String("versao")).toString();
    if (!maisNova(versao, programa.versao))
        return anuncio;
    anuncio.novo = true;
    anuncio.versao = versao;
    anuncio.notas = objeto.value(QLatin1String("notas")).toString();
    return anuncio;
}

QString caminhoDocumento(const QString &programa)
{
    // Example: programa "abc" gives "/baixar/abc/ultima-windows.json".
    return QStringLiteral("/baixar/") + programa + QStringLiteral("/ultima-") + kSistema + QStringLiteral(".json");
}

QString textoBotao(const QString &versao)
{
    return QStringLiteral("⬆ Versão ") + versao + QStringLiteral(" disponível");
}

QString dicaBotao(const QString &versaoAtual, const QString &notas)
{
    // The line and its newline exist only when there are notes, so empty notas leaves no bare
    // "Novidades" line before the click hint.
    const QString novidades = notas.isEmpty() ? QString() : QStringLiteral("Novidades: ") + notas + QLatin1Char('\n');
    return QStringLiteral("Você está na versão %1.\n%2Clique para atualizar.").arg(versaoAtual, novidades);
}

QString textoPergunta(const Programa &programa, const QString &versaoNova)
{
    return QStringLiteral("Há uma versão nova do %1: %2 (você está na %3).")
        .arg(programa.nome, versaoNova, programa.versao);
}

QString textoInformativo(const QString &nome, const QString &notas)
{
    // Two newlines here separate the notes from the explanation as a paragraph; with no notes the
    // text starts directly at the explanation.
    const QString novidades = notas.isEmpty() ? QString() : QStringLiteral("Novidades: ") + notas + QStringLiteral("\n\n");
    return novidades + QStringLiteral("Para atualizar, o ") + nome
           + QStringLiteral(" fecha e o atualizador abre. Antes de trocar os arquivos, ele guarda uma cópia dos seus "
                            "dados (db e db-backup) na pasta copias.\n\nAtualizar agora?");
}

QString estiloBotao(const QString &cor)
{
    return QStringLiteral("QPushButton { font-weight: bold; color: %1; border: none; background: transparent; "
                          "padding: 2px 8px; }QPushButton:hover { text-decoration: underline; }")
        .arg(cor);
}

QString mensagemSemAtualizador(const QString &pastaPrograma, const QString &hostSite, const QString &programa)
{
    return QStringLiteral("Não encontrei o atualizador em:\n") + pastaPrograma
           + QStringLiteral("/instalador/\n\nBaixe a versão nova em ") + hostSite + QStringLiteral("/baixar/") + programa
           + QLatin1Char('.');
}

QString mensagemNaoAbriu(const QString &nome, const QString &caminhoAtualizador)
{
    return QStringLiteral("Não consegui abrir o atualizador sozinho.\n\nFeche o ") + nome
           + QStringLiteral(" e rode, num terminal:\n") + caminhoAtualizador;
}

} // namespace BrivelVersao::Regras

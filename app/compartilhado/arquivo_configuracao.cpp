/*
 * Reads and writes the shared archive's settings in CfgApp, one text value per key: flags as "1"
 * or "0", texts trimmed, and the certificates as Latin-1 PEM text. lerConfiguracao repairs what it
 * reads (port, defaults), and salvarConfiguracao clamps the port before storing it, so a value
 * stored by one is read back unchanged by the other.
 */
#include "compartilhado/arquivo_configuracao.h"

#include "base/cfg_app.h"

#include <QSysInfo>

namespace ArquivoConfiguracao {

namespace {

const QString kLigado = QStringLiteral("arquivo_ligado");
const QString kServidor = QStringLiteral("arquivo_servidor");
const QString kPorta = QStringLiteral("arquivo_porta");
const QString kBanco = QStringLiteral("arquivo_banco");
const QString kUsuario = QStringLiteral("arquivo_usuario");
const QString kBalcao = QStringLiteral("balcao_nome");
const QString kSemCriptografia = QStringLiteral("arquivo_sem_criptografia");
const QString kAutoridade = QStringLiteral("arquivo_autoridade");
const QString kCertificado = QStringLiteral("arquivo_certificado");

} // namespace

Configuracao lerConfiguracao()
{
    Configuracao c;
    // Only the exact text "1" turns the archive on; a missing or other value leaves it off.
    c.ligado = CfgApp::valor(kLigado) == QLatin1String("1");
    c.servidor = CfgApp::valor(kServidor).trimmed();
    bool ok = false;
    // A missing port reads as "5432"; text that is not a number or falls outside 1..65535, e.g.
    // "abc" or "70000", also gives 5432.
    const int porta = CfgApp::valor(kPorta, QStringLiteral("5432")).trimmed().toInt(&ok);
    c.porta = ok && porta >= 1 && porta <= 65535 ? porta : 5432;
    // The struct's defaults serve as the fallbacks, so unset database and user names stay
    // "tarvela".
    c.banco = CfgApp::valor(kBanco, c.banco).trimmed();
    c.usuario = CfgApp::valor(kUsuario, c.usuario).trimmed();
    c.balcao = CfgApp::valor(kBalcao).trimmed();
    c.semCriptografia = CfgApp::valor(kSemCriptografia) == QLatin1String("1");
    // PEM is ASCII text, so the Latin-1 conversion keeps its bytes as they were saved.
    c.autoridade = CfgApp::valor(kAutoridade).toLatin1();
    c.certificado = CfgApp::valor(kCertificado).toLatin1();
    return c;
}

void salvarConfiguracao(const Configuracao &c)
{
    CfgApp::salvar(kLigado, c.ligado ? QStringLiteral("1") : QStringLiteral("0"));
    CfgApp::salvar(kServidor, c.servidor.trimmed());
    // Clamped on the way out too, e.g. 0 is stored as 1 and 70000 as 65535.
    CfgApp::salvar(kPorta, QString::number(qBound(1, c.porta, 65535)));
    CfgApp::salvar(kBanco, c.banco.trimmed());
    CfgApp::salvar(kUsuario, c.usuario.trimmed());
    CfgApp::salvar(kBalcao, c.balcao.trimmed());
    CfgApp::salvar(kSemCriptografia, c.semCriptografia ? QStringLiteral("1") : QStringLiteral("0"));
    CfgApp::salvar(kAutoridade, QString::fromLatin1(c.autoridade));
    CfgApp::salvar(kCertificado, QString::fromLatin1(c.certificado));
}

QString nomeDoComputador()
{
    const QString nome = QSysInfo::machineHostName().trimmed();
    // A machine with no host name still gets a non-empty counter name.
    return nome.isEmpty() ? QStringLiteral("balcão") : nome;
}

QString nomeDoBalcao(const Configuracao &c)
{
    // A name of only spaces counts as empty and gives the computer's name.
    return c.balcao.trimmed().isEmpty() ? nomeDoComputador() : c.balcao.trimmed();
}

} // namespace ArquivoConfiguracao

/*
 * Builds the about dialog: a rich-text header with the program and database versions and two
 * links, a scrollable list of third-party components and their licences, and three buttons. The
 * two helpers in the anonymous namespace return HTML strings. The constructor hands them to a
 * label and a text browser, and both widgets open their links in the system's browser. The
 * licences button calls abrirPastaLicencas, which looks for a folder beside the executable and
 * either opens it or reports the path it tried.
 */
#include "sobre_dialog.h"

#include "arquivo/db_local.h"
#include "base/enderecos.h"
#include "disposicao.h"
#include "kit_tela.h"
#include "versao_site.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace {

// The two-argument arg fills %1 and %2 in a single pass, so a percent sign inside endereco is not
// read again as a marker.
QString link(const QString &endereco, const QString &texto)
{
    return QStringLiteral("<a href='%1'>%2</a>").arg(endereco, texto);
}

// The two chained arg calls each fill the lowest marker left. The program version goes into %1 and
// the database version into %3, as there is no %2. The links are appended after the substitution,
// so percent signs in them are never treated as markers.
QString cabecalho()
{
    return QStringLiteral("<h2 style='margin-bottom:2px'>Tarvela &nbsp;<span style='background-color:#2f9e44; "
                          "color:#ffffff; font-size:13px;'>&nbsp;Gratuito&nbsp;</span></h2>Consulta de crédito "
                          "pelo SPC Brasil, com o seu operador da CDL.<br>Versão %1 · banco de dados v%3<br>"
                          "Um produto <b>Brivel</b> · ")
               .arg(Enderecos::versao)
               .arg(DbLocal::versaoBanco())
           + link(Enderecos::site, Enderecos::dominioSite) + QStringLiteral("<br>")
           + link(QString::fromLatin1(BrivelVersao::Site::base) + QStringLiteral("/baixar/tarvela/"),
                  BrivelVersao::Site::host() + QStringLiteral("/baixar/tarvela"))
           + QStringLiteral("<br><span style='font-size:11px'>SPC Brasil é marca da CNDL. O Tarvela não é um "
                            "produto do SPC: ele usa o acesso por WebService que a CDL libera ao seu "
                            "operador.</span>");
}

QString componentes()
{
    // The arg with qVersion binds only to the Qt paragraph's literal, before the concatenation. It
    // fills the %1 there with the Qt version loaded at run time.
    return QStringLiteral("<p>O Tarvela usa os seguintes componentes de terceiros. Os textos completos das "
                          "licenças estão na pasta <b>licencas</b>, junto do programa (botão \"Ver licenças\").</p>")
           + QStringLiteral("<p><b>Qt %1</b> — interface, rede e banco de dados local<br>Licença: GNU LGPL versão 3 "
                            "(texto completo da LGPL-3.0 e da GPL-3.0 na pasta licencas).<br>O Qt é usado sem "
                            "modificações, em bibliotecas separadas, que podem ser substituídas por outras versões "
                            "compatíveis.<br>Código-fonte: ")
                 .arg(QString::fromLatin1(qVersion()))
           + link(QStringLiteral("https://download.qt.io/official_releases/qt/"), QStringLiteral("download.qt.io"))
           + QStringLiteral(" — ")
           + link(QStringLiteral("https://www.qt.io/licensing/open-source-lgpl-obligations"),
                  QStringLiteral("obrigações da LGPL"))
           + QStringLiteral("</p>")
           + QStringLiteral("<p><b>SQLite</b> — banco de dados local (incluído no Qt)<br>Domínio público. ")
           + link(QStringLiteral("https://www.sqlite.org/copyright.html"), QStringLiteral("sqlite.org/copyright"))
           + QStringLiteral("</p>")
           + QStringLiteral("<p><b>No Windows, também acompanham o programa:</b><br>"
                            "as bibliotecas de execução do Microsoft Visual C++ (msvcp140.dll, vcruntime140.dll e "
                            "vcruntime140_1.dll): componentes redistribuíveis da Microsoft, sob os termos de "
                            "redistribuição da Microsoft;<br>"
                            "o renderizador OpenGL por software do projeto Mesa, opengl32sw.dll: licença MIT;<br>"
                            "D3Dcompiler_47.dll: componente redistribuível da Microsoft, sob os termos de "
                            "redistribuição da Microsoft.</p>");
}

} // namespace

SobreDialog::SobreDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sobre o Tarvela"));
    setMinimumSize(560, 480);

    auto *topo = rotulo(cabecalho(), this, QStringLiteral("cabecalho"));
    // Lets a click on either header link open in the system's browser instead of only emitting a
    // signal.
    topo->setOpenExternalLinks(true);
    auto *lista = new QTextBrowser(this);
    lista->setObjectName(QStringLiteral("componentes"));
    lista->setOpenExternalLinks(true);
    lista->setHtml(componentes());
    auto *sobreQt = botao(QStringLiteral("Sobre o Qt"), QString(), this, {},
                          QStringLiteral("Informações oficiais do Qt e da licença dele"));
    auto *licencas = botao(QStringLiteral("Ver licenças"), QString(), this, {},
                           QStringLiteral("Abre a pasta com os textos completos das licenças"));
    auto *fechar = botao(QStringLiteral("Fechar"), QString(), this, Padrao);

    // The list gets stretch factor 1, so it takes any extra height when the dialog grows. The
    // stretches at both ends centre the buttons, with a fixed gap of 20 before Fechar.
    Coluna{topo, Item(lista, 1), Linha{esticar(), sobreQt, licencas, espaco(20), fechar, esticar()}}.aplicarEm(this);

    // aboutQt is Qt's own static dialog; the lambda only supplies its parent and title.
    connect(sobreQt, &QPushButton::clicked, this, [this] { QMessageBox::aboutQt(this, QStringLiteral("Sobre o Qt")); });
    connect(licencas, &QPushButton::clicked, this, &SobreDialog::abrirPastaLicencas);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

void SobreDialog::abrirPastaLicencas()
{
    // The folder is looked for beside the executable, not in the working directory, so starting
    // the program from elsewhere finds the same place.
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/licencas");
    if (QFileInfo(pasta).isDir()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
        return;
    }
    // Reached only when the folder is missing; the message carries the full path that was checked,
    // so the user sees where the program expected it.
    QMessageBox::information(this, QStringLiteral("Licenças"),
                             QStringLiteral("A pasta \"licencas\" não foi encontrada junto do programa:\n") + pasta,
                             QMessageBox::Ok);
}

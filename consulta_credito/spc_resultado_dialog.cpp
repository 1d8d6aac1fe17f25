#include "spc_telas.h"

#include "disposicao.h"
#include "kit_tela.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace ConsultaCreditoTelas {

namespace {

// The save dialog; an empty text when cancelled. ".pdf" is the default suffix, so the dialog
// itself asks before replacing "x.pdf" when the user types just "x".
QString perguntarArquivo(QWidget *pai, const QString &titulo, const QString &proposto)
{
    // On the heap, like the windows: should the parent go away during exec(), it takes the dialog along.
    QPointer<QFileDialog> dialogo = new QFileDialog(pai, titulo, proposto, QStringLiteral("PDF (*.pdf)"));
    dialogo->setAcceptMode(QFileDialog::AcceptSave);
    dialogo->setFileMode(QFileDialog::AnyFile);
    dialogo->setDefaultSuffix(QStringLiteral("pdf"));
    QString escolhido;
    if (dialogo->exec() == QDialog::Accepted && dialogo)
        escolhido = dialogo->selectedFiles().value(0);
    delete dialogo.data();
    return escolhido;
}

void salvarPdf(QWidget *pai, const QString &html, const QString &nome)
{
    const QString titulo = QStringLiteral("Salvar a consulta");
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder the dialog would open wherever the program happens to run.
    if (!QDir(pasta).exists())
        pasta = QDir::homePath();
    const QString escolhido = perguntarArquivo(pai, titulo, QDir(pasta).filePath(nomeDoPdf(nome, QDate::currentDate())));
    if (escolhido.isEmpty())
        return;
    // The dialog confirmed only the name it was given; a name we complete is asked about here.
    const QString caminho = caminhoDoPdf(escolhido);
    if (caminho != escolhido && QFileInfo::exists(caminho)
        && QMessageBox::question(pai, titulo,
                                 QStringLiteral("Já existe um arquivo com este nome:\n%1\n\nDeseja substituí-lo?")
                                     .arg(QDir::toNativeSeparators(caminho)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    if (!escreverPdf(caminho, html)) {
        QMessageBox::warning(pai, titulo,
                             QStringLiteral("Não foi possível salvar a consulta no arquivo:\n%1\n\n"
                                            "Confira se a pasta existe e se dá para gravar nela "
                                            "(permissão e espaço livre) e tente de novo.")
                                 .arg(QDir::toNativeSeparators(caminho)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(caminho))) {
        QMessageBox::information(pai, titulo,
                                 QStringLiteral("A consulta foi salva em:\n%1\n\nNão foi possível abrir o arquivo "
                                                "agora: abra-o pela pasta, com um leitor de PDF.")
                                     .arg(QDir::toNativeSeparators(caminho)));
    }
}

} // namespace

QString nomeDoPdf(const QString &nome, const QDate &dia)
{
    QString arquivo = QStringLiteral("Consulta SPC - %1 - %2.pdf").arg(nome, dia.toString(QStringLiteral("dd-MM-yyyy")));
    static const QString proibidos = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : proibidos)
        arquivo.remove(c);
    return arquivo;
}

QString caminhoDoPdf(const QString &escolhido)
{
    if (escolhido.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return escolhido;
    QString caminho = escolhido;
    // "consulta." means "consulta": no name ends in a dot on Windows anyway.
    while (caminho.endsWith(QLatin1Char('.')))
        caminho.chop(1);
    return caminho + QStringLiteral(".pdf");
}

bool escreverPdf(const QString &caminho, const QString &html)
{
    // The file is opened here, not by the writer: the writer gives no word when it cannot write.
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    {
        QPdfWriter escritor(&arquivo);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        escritor.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        escritor.setTitle(QStringLiteral("Consulta de crédito"));
        escritor.setCreator(ConsultaCredito::programa().nome);
        // The report sizes its banner and footer in CSS pixels; at the writer's default 1200 dpi
        // they would print about one point high.
        escritor.setResolution(96);
        QTextDocument documento;
        documento.setHtml(html);
        documento.print(&escritor);
    }
    const bool ok = arquivo.flush() && arquivo.error() == QFileDevice::NoError && arquivo.size() > 0;
    arquivo.close();
    // A cut-off PDF would only confuse whoever opens it later.
    if (!ok && QFileInfo(caminho).isFile())
        QFile::remove(caminho);
    return ok;
}

void mostrarResultado(QWidget *pai, const ConsultaCredito::Consulta &consulta, const QByteArray &resposta,
                      const QString &nome)
{
    const ConsultaCredito::Resultado resultado = ConsultaCredito::interpretar(200, resposta);
    const QString html = ConsultaCredito::html(resultado, consulta, nome);

    // On the heap, for the same reason as the consultation dialog: the parent may take it along.
    QPointer<QDialog> dialogo = new QDialog(pai);
    dialogo->setWindowTitle(QStringLiteral("Consulta de crédito — ") + nome);
    dialogo->resize(760, 680);
    auto *relatorio = new QTextBrowser(dialogo);
    relatorio->setObjectName(QStringLiteral("relatorio"));
    relatorio->setReadOnly(true);
    relatorio->setHtml(resultado.ok ? html : QStringLiteral("<p>Não foi possível ler a resposta guardada.</p>"));
    auto *pdf = botao(QStringLiteral("Salvar PDF..."), QStringLiteral("salvarPdf"), dialogo, ForaDoEnter);
    pdf->setEnabled(resultado.ok);
    auto *fechar = botao(QStringLiteral("Fechar"), QStringLiteral("fechar"), dialogo, Padrao);
    Coluna{Item(relatorio, 1), Linha{esticar(1), pdf, fechar}}.aplicarEm(dialogo);

    QDialog *janela = dialogo;
    QObject::connect(pdf, &QPushButton::clicked, janela, [janela, html, nome] { salvarPdf(janela, html, nome); });
    QObject::connect(fechar, &QPushButton::clicked, janela, &QDialog::accept);
    dialogo->exec();
    delete dialogo.data();
}

} // namespace ConsultaCreditoTelas

#include "abertura.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "login/auth_sistema.h"
#include "bloqueio_inatividade.h"
#include "arquivo/db_local.h"
#include "login/login_dialog.h"
#include "mainwindow.h"
#include "sincronia/senha_arquivo_dialog.h"
#include "spc_consulta.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

namespace Abertura {

QStringList pastasDeTraducao()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString carregarTraducoes(QTranslator &tradutor, const QStringList &pastas)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    for (const QString &pasta : pastas) {
        for (const char *base : {"qt", "qtbase"}) {
            // Qt's default (null) suffix appends ".qm"; an empty one would mean "no suffix".
            if (tradutor.load(brasil, QString::fromLatin1(base), QStringLiteral("_"), pasta))
                return pasta;
        }
    }
    return QString();
}

int executar(QApplication &app)
{
    QCoreApplication::setApplicationName(QStringLiteral("Tarvela"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brivel"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/images/app_icon.png")));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    QTranslator tradutor;
    if (!carregarTraducoes(tradutor, pastasDeTraducao()).isEmpty())
        app.installTranslator(&tradutor);

    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        QMessageBox::critical(nullptr, QStringLiteral("Tarvela"),
                              QStringLiteral("Não foi possível abrir o banco de dados:\n\n") + erro, QMessageBox::Ok);
        return 1;
    }

    ConsultaCredito::Programa programa;
    programa.nome = QStringLiteral("Tarvela");
    programa.ondeConfigurar = QStringLiteral("Configurações → SPC Brasil");
    programa.deQuem = QStringLiteral("de quem consultou");
    ConsultaCredito::configurar(programa);

    AuthSistema::configurarModuloAcesso();
    if (!LoginDialog::entrarNaAbertura())
        return 0;

    // Only who passed the login meets the shared archive: its settings and password (from the credential
    // store; without one the password is asked now).
    ArquivoCompartilhado::iniciar();
    SenhaArquivoDialog::pedir(nullptr);

    MainWindow janela;
    janela.show();
    BrivelAcesso::BloqueioInatividade::instancia()->iniciar(&janela);
    // A smoke test of an installed copy: the window opens and closes the usual way (with the backup).
    if (qEnvironmentVariableIsSet("TARVELA_ABRIR_E_FECHAR"))
        QTimer::singleShot(0, &janela, &QWidget::close);

    return app.exec();
}

} // namespace Abertura

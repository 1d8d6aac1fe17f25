#include "ambiente_usuario.h"
#include "login/auth_sistema.h"
#include "bloqueio_inatividade.h"
#include "base/cfg_app.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "login/login_dialog.h"
#include "login_no_servico.h"
#include "mainwindow.h"
#include "mensagens_log.h"
#include "senha_desktop_dialog.h"
#include "tela_bloqueada.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTest>

namespace {

// Distinct enough that no other byte sequence in a file can match them by chance.
const QString primeira = QStringLiteral("Segredo-Caixa-7731");
const QString segunda = QStringLiteral("Outra-Senha-Bem-Guardada-4410");
const QString terceira = QStringLiteral("Terceira-Senha-Pela-Redefinicao-9902");

// Every way a secret could be written down.
QList<QByteArray> formasDe(const QString &senha)
{
    QByteArray utf16(reinterpret_cast<const char *>(senha.utf16()), senha.size() * 2);
    return {senha.toUtf8(), utf16, senha.toUtf8().toBase64(), senha.toUtf8().toHex()};
}

QList<QByteArray> formasDaChave(const QByteArray &chave)
{
    return {chave, chave.toHex(), chave.toHex().toUpper()};
}

// The raw key inside the stored hash (its Base64 form belongs in the hash itself).
QByteArray chaveGuardada()
{
    return QByteArray::fromBase64(CfgApp::valor(QStringLiteral("acesso_senha_hash")).section(QLatin1Char('$'), 3, 3).toLatin1());
}

QStringList arquivosEm(const QString &pasta)
{
    QStringList lista;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        lista << it.next();
    return lista;
}

// The files where any of `segredos` appears.
QStringList ondeAparece(const QStringList &arquivos, const QList<QByteArray> &segredos)
{
    QStringList achados;
    for (const QString &caminho : arquivos) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        for (const QByteArray &s : segredos) {
            if (bytes.contains(s))
                achados << caminho + QStringLiteral(": ") + QString::fromLatin1(s.left(8).toHex());
        }
    }
    return achados;
}

} // namespace

class TestSegredosLocais : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { Testes::limparDados(); }

    // Create, change, open, unlock and reset: afterwards no password and no derived key lies in
    // the settings, the log, the database files, their backups or the user's own settings.
    void nadaEmClaro()
    {
        Testes::CasaTemporaria casa;
        QVERIFY(casa.valida());
        Testes::MensagensLog log;
        Testes::ComServico ambiente;
        ambiente.servico.confirmarNoCadastro = true;
        QVERIFY(ambiente.pronto() && Testes::cadastrar());
        AuthSistema::configurarModuloAcesso();
        QList<QByteArray> chaves;

        // Creation, as the settings screen does it.
        Testes::aoAbrirModal([](QWidget *d) {
            d->findChild<QLineEdit *>(QStringLiteral("login"))->setText(QStringLiteral("caixa"));
            d->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(primeira);
            d->findChild<QLineEdit *>(QStringLiteral("confirmacao"))->setText(primeira);
            Testes::botao(d, QStringLiteral("Salvar"))->click();
        });
        QVERIFY(LoginDialog::criar(nullptr));
        chaves << chaveGuardada();

        // The opening, with a wrong password first.
        Testes::aoAbrirModal([](QWidget *d) {
            d->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(segunda);
            Testes::aoAbrirModal([](QWidget *caixa) { static_cast<QMessageBox *>(caixa)->button(QMessageBox::Ok)->click(); });
            Testes::botao(d, QStringLiteral("Entrar"))->click();
            d->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(primeira);
            Testes::botao(d, QStringLiteral("Entrar"))->click();
        });
        QVERIFY(LoginDialog::entrarNaAbertura());

        // The change.
        Testes::aoAbrirModal([](QWidget *d) {
            d->findChild<QLineEdit *>(QStringLiteral("senhaAtual"))->setText(primeira);
            d->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(segunda);
            d->findChild<QLineEdit *>(QStringLiteral("confirmacao"))->setText(segunda);
            Testes::botao(d, QStringLiteral("Salvar"))->click();
        });
        QVERIFY(LoginDialog::alterar(nullptr));
        chaves << chaveGuardada();

        // A lock, unlocked after a wrong try, then released by a reset.
        {
            MainWindow janela;
            janela.show();
            AuthSistema::salvarBloqueio(true, 1);
            BrivelAcesso::BloqueioInatividade::instancia()->iniciar(&janela);
            Testes::aoAbrirModal([](QWidget *d) {
                Testes::tentarDesbloquear(d, primeira);
                Testes::tentarDesbloquear(d, segunda);
            });
            BrivelAcesso::BloqueioInatividade::instancia()->bloquearAgora();
            Testes::aoAbrirModal([&](QWidget *d) {
                Testes::aoAbrirModal([&](QWidget *r) {
                    Testes::redefinirNoDialogo(r, ambiente.servico, QStringLiteral("caixa"), terceira);
                });
                Testes::botao(d, QStringLiteral("Esqueci minha senha"))->click();
            });
            BrivelAcesso::BloqueioInatividade::instancia()->bloquearAgora();
            QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("caixa"), terceira));
            chaves << chaveGuardada();
            // Closing makes the daily backup.
            QVERIFY(janela.close());
        }
        QCOMPARE(QDir(DbLocal::pastaDeBackups()).entryList(QDir::Files).size(), 1);

        QList<QByteArray> segredos;
        for (const QString &s : {primeira, segunda, terceira})
            segredos << formasDe(s);
        for (const QByteArray &c : std::as_const(chaves)) {
            QCOMPARE(c.size(), 32);
            segredos << formasDaChave(c);
        }

        // The settings store holds the hash in its specified form, and nothing else of the kind.
        QSqlQuery q(QStringLiteral("SELECT chave, valor FROM cfg_app"));
        while (q.next()) {
            const QByteArray valor = q.value(1).toString().toUtf8();
            for (const QByteArray &s : std::as_const(segredos))
                QVERIFY2(!valor.contains(s), qPrintable(q.value(0).toString()));
        }
        QVERIFY(CfgApp::valor(QStringLiteral("acesso_senha_hash")).startsWith(QStringLiteral("pbkdf2-sha256$210000$")));

        const QStringList linhas = log.linhas();
        for (const QString &linha : linhas) {
            for (const QByteArray &s : std::as_const(segredos))
                QVERIFY2(!linha.toUtf8().contains(s) && !linha.toLatin1().contains(s), qPrintable(linha));
        }

        // The database's own bytes (main file, write-ahead log), its backups and the user's folders.
        Testes::fecharBanco();
        QStringList arquivos = arquivosEm(Testes::pastaDoPrograma() + QStringLiteral("/db"));
        QVERIFY2(arquivos.size() >= 1, qPrintable(arquivos.join(',')));
        arquivos << arquivosEm(DbLocal::pastaDeBackups()) << arquivosEm(casa.home());
        QCOMPARE(ondeAparece(arquivos, segredos), QStringList());
        // The check itself finds what is there: the current hash's Base64 key is in the file.
        const QByteArray base64 = chaves.last().toBase64();
        QVERIFY(!ondeAparece(arquivosEm(Testes::pastaDoPrograma() + QStringLiteral("/db")), {base64}).isEmpty());
    }
};

QTEST_MAIN(TestSegredosLocais)
#include "test_segredos_locais.moc"

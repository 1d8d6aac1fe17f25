/*
 * Qt Test suite for the shared-archive part of the settings form (ConfiguracoesView). It covers
 * switching the part on, refusing incomplete fields, saving, testing the connection, accepting the
 * server certificate and allowing unencrypted connections. Each test finds widgets by objectName
 * through the helpers below. Modal boxes are answered by a handler registered with
 * Testes::aoAbrirModal before the click that opens them. Results are read back from cfg_app by
 * SQL, from the test credential store cofre_, from files in the program folder and from
 * ArquivoCompartilhado's state. Tests that need a real PostgreSQL skip when initTestCase got none,
 * unless Testes::postgresObrigatorio turns that into a failure.
 */
#include "compartilhado/arquivo_compartilhado.h"
#include "arquivo_de_teste.h"
#include "base/cfg_app.h"
#include "cofre_de_teste.h"
#include "configuracoes/configuracoes_view.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "pasta_programa.h"
#include "compartilhado/confianca_servidor.h"
#include "compartilhado/servidor_arquivo.h"
#include "servidor_postgres.h"
#include "sincronia/sincronia_regras.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include <memory>

using ArquivoConfiguracao::Configuracao;

namespace {

// Finds a descendant by objectName and type, returning null when none matches, so every name used
// in these tests must equal the one the view sets.
template <typename T>
T *achar(QWidget &v, const char *nome)
{
    return v.findChild<T *>(QString::fromLatin1(nome));
}

void clicar(QWidget &v, const char *nome)
{
    // QTest clicks at the button's centre when no position is given.
    QTest::mouseClick(achar<QPushButton>(v, nome), Qt::LeftButton);
}

// Everything cfg_app holds, one "key=value" a row.
QStringList configuracoesGuardadas()
{
    QStringList r;
    // Runs on the default Qt SQL connection. Rows are sorted by key so that two snapshots taken
    // with nothing stored in between compare equal, as faltaAlgo relies on.
    QSqlQuery q(QStringLiteral("SELECT chave, valor FROM cfg_app ORDER BY chave"));
    while (q.next())
        r << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return r;
}

// The files of the program folder (the database and its companions) that contain `texto`.
QStringList arquivosCom(const QString &texto)
{
    QStringList achados;
    // Walks the whole program folder recursively, hidden files included, because the database may
    // keep companion files next to it.
    QDirIterator it(Testes::pastaDoPrograma(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Only paths containing "/db" are opened. Each is read whole and searched for the UTF-8
        // bytes, so a plain-text password written to any of them would be found.
        if (f.fileName().contains(QLatin1String("/db")) && f.open(QIODevice::ReadOnly)
            && f.readAll().contains(texto.toUtf8()))
            achados << f.fileName();
    }
    return achados;
}

// Types into a field of the part after clearing it.
void digitar(QWidget &v, const char *nome, const QString &texto)
{
    QLineEdit *campo = achar<QLineEdit>(v, nome);
    // Clearing first keeps a default the view put in the field from being prefixed to the typed
    // text.
    campo->clear();
    QTest::keyClicks(campo, texto);
}

} // namespace

class TestParteArquivo : public QObject
{
    Q_OBJECT

    Testes::ServidorPostgres servidor_;
    // Recreated by init before each test and destroyed by cleanup. salvarSemCofre swaps it for one
    // built with false.
    std::unique_ptr<Testes::CofreDeTeste> cofre_;
    // Set once in initTestCase and decides which tests skip.
    bool temServidor_ = false;
    // What the look-up of the server's name saw of the test button while it ran.
    QString textoDuranteOTeste_;
    // Starts true so that testar, which asserts false after the click, fails if the resolver never
    // saw the button.
    bool habilitadoDuranteOTeste_ = true;
    // QPointer becomes null when the view owning the button is destroyed, so the resolver never
    // reads a dead widget if a test ends early.
    QPointer<QPushButton> botaoTestar_;

    // Unlocks the form with "alterar", makes sure the archive switch is on, then types every
    // connection field from c plus the given password.
    void preencher(ConfiguracoesView &v, const Configuracao &c, const QString &senha)
    {
        clicar(v, "alterar");
        QCheckBox *ligado = achar<QCheckBox>(v, "arquivoLigado");
        // The click goes near the left edge, on the indicator, because the centre of a stretched
        // checkbox can fall outside the area that toggles it. It only clicks when unchecked, so a
        // switch that is already on stays on.
        if (!ligado->isChecked())
            QTest::mouseClick(ligado, Qt::LeftButton, {}, QPoint(4, ligado->height() / 2));
        QVERIFY(ligado->isChecked());
        digitar(v, "arquivoServidor", c.servidor);
        // The port is set directly rather than typed, which avoids the spin box's text editing.
        achar<QSpinBox>(v, "arquivoPorta")->setValue(c.porta);
        digitar(v, "arquivoBanco", c.banco);
        digitar(v, "arquivoUsuario", c.usuario);
        digitar(v, "arquivoSenha", senha);
        digitar(v, "arquivoBalcao", c.balcao);
        // The fields just shown get their places, as the event loop gives them on screen.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString motivo;
        // On failure motivo receives the reason, which becomes the failure message when PostgreSQL
        // is mandatory.
        temServidor_ = servidor_.usarOCompartilhado(&motivo);
        if (!temServidor_ && Testes::postgresObrigatorio())
            QFAIL(qPrintable(motivo));
        // Names are answered here, and the test button is watched while the name is looked up.
        ServidorArquivo::usarResolvedor([this](const QString &nome) -> QList<QHostAddress> {
            if (botaoTestar_) {
                textoDuranteOTeste_ = botaoTestar_->text();
                habilitadoDuranteOTeste_ = botaoTestar_->isEnabled();
            }
            QHostAddress literal;
            if (literal.setAddress(nome))
                return {literal};
            // Only "servidor-da-loja" resolves, to localhost. Any other name gets an empty list,
            // which testar's "nome" case turns into a not-found failure.
            return nome == QLatin1String("servidor-da-loja") ? QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)}
                                                             : QList<QHostAddress>();
        });
        ServidorArquivo::definirTempos(2000, 2000, 2);
    }

    void init()
    {
        // Order matters: old data is wiped before the local database is created again, and the
        // fresh credential store exists before ArquivoCompartilhado::iniciar reads the stored
        // settings.
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        cofre_ = std::make_unique<Testes::CofreDeTeste>();
        ArquivoCompartilhado::iniciar();
    }

    void cleanup()
    {
        // Puts the shared archive back to a default Configuracao while the test's store still
        // exists. This keeps one test's connection settings out of the next test's memory.
        ArquivoCompartilhado::reconfigurar(Configuracao());
        cofre_.reset();
    }

    void cleanupTestCase() { Testes::limparDados(); }

    // Off by default, inside "Dados", locked with the rest of the form; its fields show once it is switched on.
    void desligadoEDentroDosDados()
    {
        ConfiguracoesView v;
        // Gives the form enough room that the hidden and shown parts have real on-screen
        // positions.
        v.resize(900, 700);
        v.show();
        auto *dados = achar<QGroupBox>(v, "grupoDados");
        QWidget *parte = achar<QWidget>(v, "parteArquivo");
        // Checks the part exists before dados is asked about it, and that it is nested inside the
        // "Dados" group.
        QVERIFY(parte && dados->isAncestorOf(parte));
        QCheckBox *ligado = achar<QCheckBox>(v, "arquivoLigado");
        QVERIFY(!ligado->isChecked());
        QVERIFY(!ligado->isEnabled());
        QVERIFY(!achar<QWidget>(v, "camposArquivo")->isVisible());
        // The form's buttons come after the data group, which the form now includes.
        const auto y = [&v](QWidget *w) { return w->mapTo(&v, QPoint(0, 0)).y(); };
        QVERIFY(y(ligado) < y(achar<QPushButton>(v, "salvar")));

        clicar(v, "alterar");
        QVERIFY(ligado->isEnabled());
        // Set directly rather than clicked; the view must react to the state change alone by
        // showing the fields.
        ligado->setChecked(true);
        QVERIFY(achar<QWidget>(v, "camposArquivo")->isVisible());
        QCOMPARE(achar<QSpinBox>(v, "arquivoPorta")->value(), 5432);
        QCOMPARE(achar<QLineEdit>(v, "arquivoBanco")->text(), QStringLiteral("tarvela"));
        QCOMPARE(achar<QLineEdit>(v, "arquivoUsuario")->text(), QStringLiteral("tarvela"));
        QCOMPARE(achar<QLineEdit>(v, "arquivoSenha")->echoMode(), QLineEdit::Password);
        QCOMPARE(achar<QLineEdit>(v, "arquivoBalcao")->placeholderText(), ArquivoConfiguracao::nomeDoComputador());
        // Cancelar forgets it.
        clicar(v, "cancelar");
        QVERIFY(!ligado->isChecked());
        QVERIFY(!achar<QWidget>(v, "camposArquivo")->isVisible());
        QVERIFY(!configuracoesGuardadas().join(QLatin1Char(';')).contains(QStringLiteral("arquivo_ligado=1")));
    }

    // What is missing stops the save (of the whole form) with a message, and the form stays open.
    void faltaAlgo_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        // Each row leaves exactly one of server, user or password empty and expects the exact
        // message. The password message quotes the user from that row.
        QTest::newRow("no server") << "" << "tarvela" << "x"
                                   << "Preencha o servidor: o nome ou o endereço IP do computador onde está o PostgreSQL.";
        QTest::newRow("no user") << "servidor-da-loja" << "" << "x" << "Preencha o usuário do PostgreSQL.";
        QTest::newRow("no password") << "servidor-da-loja" << "tarvela" << ""
                                     << "Digite a senha do usuário \"tarvela\" no servidor.";
    }
    void faltaAlgo()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        ConfiguracoesView v;
        v.show();
        Configuracao c;
        c.servidor = servidor;
        c.usuario = usuario;
        // Only server and user come from the row; the other fields get whatever a default
        // Configuracao holds.
        preencher(v, c, senha);
        // Snapshot taken before saving so that the comparison after it proves the refused save
        // stored nothing at all.
        const QStringList antes = configuracoesGuardadas();
        QString vista;
        // Registered before the click because the message box is modal and would block the test
        // otherwise.
        Testes::aoAbrirModal([&](QWidget *caixa) {
            vista = Testes::textoDaCaixa(caixa);
            Testes::botao(caixa, QStringLiteral("OK"))->click();
        });
        clicar(v, "salvar");
        // QTRY_COMPARE polls, since the box may only be shown after the click has returned.
        QTRY_COMPARE(vista, mensagem);
        // An enabled "salvar" means the form is still in editing mode.
        QVERIFY(achar<QPushButton>(v, "salvar")->isEnabled());
        QCOMPARE(configuracoesGuardadas(), antes);
        QVERIFY(!ArquivoCompartilhado::ligado());
    }

    // Saving stores the settings here and the password in the credential store only; the archive connects.
    void salvar()
    {
        if (!temServidor_)
            QSKIP("Sem servidor PostgreSQL de teste (scripts/test.sh)");
        // Creates a database on the test server whose fixture carries the counter name "Caixa 2".
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_, QStringLiteral("Caixa 2"));
        ConfiguracoesView v;
        v.show();
        preencher(v, a.config, a.senha);
        // The server's certificate is accepted at "Testar a conexão", and kept only with the rest at "Salvar".
        QString pergunta;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            pergunta = Testes::textoDaCaixa(caixa);
            Testes::botao(caixa, QStringLiteral("Aceitar o certificado"))->click();
        });
        clicar(v, "testarArquivo");
        // Only the first 47 characters of the accepted fingerprint are looked for in the question
        // text.
        QVERIFY2(pergunta.contains(ConfiancaServidor::impressaoAceita(a.config).left(47)), qPrintable(pergunta));
        // Accepting during the test must not store the certificate; it is stored only by the save
        // below.
        QVERIFY(!configuracoesGuardadas().join(QLatin1Char(';')).contains(QStringLiteral("arquivo_certificado")));
        clicar(v, "salvar");
        QVERIFY(achar<QPushButton>(v, "alterar")->isEnabled());
        const QString guardadas = configuracoesGuardadas().join(QLatin1Char(';'));
        // Each expected key=value must be present. The certificate is stored as the Latin-1 text
        // of the fixture's bytes.
        for (const QString &esperada :
             {QStringLiteral("arquivo_ligado=1"), QStringLiteral("arquivo_servidor=127.0.0.1"),
              QStringLiteral("arquivo_porta=%1").arg(a.config.porta), QStringLiteral("arquivo_banco=") + a.config.banco,
              QStringLiteral("arquivo_usuario=") + a.config.usuario, QStringLiteral("balcao_nome=Caixa 2"),
              QStringLiteral("arquivo_sem_criptografia=0"),
              QStringLiteral("arquivo_certificado=") + QString::fromLatin1(a.config.certificado)})
            QVERIFY2(guardadas.contains(esperada), qPrintable(esperada));
        // Checks three places: the password is in the store under its fixed name, in no database
        // file, and no longer in the field, whose placeholder says it is kept.
        QCOMPARE(cofre_->segredo(QLatin1String(ArquivoConfiguracao::kNomeDaSenha)), a.senha);
        QCOMPARE(arquivosCom(a.senha), QStringList());
        QVERIFY(achar<QLineEdit>(v, "arquivoSenha")->text().isEmpty());
        QCOMPARE(achar<QLineEdit>(v, "arquivoSenha")->placeholderText(), QStringLiteral("guardada (digite outra para trocar)"));
        // The shared archive now holds exactly the saved settings and can open a connection with
        // them.
        QCOMPARE(ArquivoCompartilhado::configuracao(), a.config);
        QVERIFY(ArquivoCompartilhado::conectar());
        // The data block no longer says the history stays on this computer alone.
        const QString onde = achar<QLabel>(v, "ondeFicamOsDados")->text();
        QVERIFY2(onde.contains(QStringLiteral("no servidor <b>127.0.0.1:%1/%2</b>").arg(a.config.porta).arg(a.config.banco)),
                 qPrintable(onde));
        QVERIFY(!onde.contains(QStringLiteral("só neste computador")));

        // As the next start reads it.
        ArquivoCompartilhado::iniciar();
        QCOMPARE(ArquivoCompartilhado::configuracao(), a.config);
        QCOMPARE(ArquivoCompartilhado::senha(), a.senha);
        QVERIFY(!ArquivoCompartilhado::precisaDaSenha());

        // Switched off, the password leaves the credential store and the data block speaks of this computer again.
        ConfiguracoesView outra;
        outra.show();
        clicar(outra, "alterar");
        QCheckBox *ligado = achar<QCheckBox>(outra, "arquivoLigado");
        QTest::mouseClick(ligado, Qt::LeftButton, {}, QPoint(4, ligado->height() / 2));
        QVERIFY(!ligado->isChecked());
        clicar(outra, "salvar");
        QVERIFY(!ArquivoCompartilhado::configuracao().ligado);
        QVERIFY(!cofre_->tem(QLatin1String(ArquivoConfiguracao::kNomeDaSenha)));
        QVERIFY(ArquivoCompartilhado::senha().isEmpty());
        QVERIFY(achar<QLabel>(outra, "ondeFicamOsDados")->text().contains(QStringLiteral("só neste computador")));
    }

    // Without a credential store the password is kept for this run only, and the user is told.
    void salvarSemCofre()
    {
        // The old store is destroyed before the one built with false, which reports no credential
        // store, is created.
        cofre_.reset();
        cofre_ = std::make_unique<Testes::CofreDeTeste>(false);
        Configuracao c;
        c.servidor = QStringLiteral("servidor-da-loja");
        ConfiguracoesView v;
        v.show();
        preencher(v, c, QStringLiteral("Segredo-sem-cofre"));
        QString aviso;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            aviso = Testes::textoDaCaixa(caixa);
            Testes::botao(caixa, QStringLiteral("OK"))->click();
        });
        clicar(v, "salvar");
        QTRY_VERIFY(!aviso.isEmpty());
        // Only the start and end of the warning are compared, so the middle wording may change.
        QVERIFY2(aviso.startsWith(QStringLiteral("A senha não ficou gravada: O cofre de senhas do sistema não está")),
                 qPrintable(aviso));
        QVERIFY(aviso.endsWith(QStringLiteral("é pedida de novo cada vez que ele abrir.")));
        QCOMPARE(ArquivoCompartilhado::senha(), QStringLiteral("Segredo-sem-cofre"));
        // The password is kept in memory only; it appears in no database file.
        QCOMPARE(arquivosCom(QStringLiteral("Segredo-sem-cofre")), QStringList());
        QVERIFY(achar<QLabel>(v, "ondeFicaASenha")->text().startsWith(
            QStringLiteral("Este computador não tem um cofre de senhas disponível")));
        // The next start asks for it.
        ArquivoCompartilhado::iniciar();
        QVERIFY(ArquivoCompartilhado::precisaDaSenha());
    }

    // "Testar a conexão": busy while it runs, then what happened, in green or in red.
    void testar_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("works") << "certo";
        QTest::newRow("nothing on the port") << "porta";
        QTest::newRow("wrong password") << "senha";
        QTest::newRow("unknown name") << "nome";
    }
    // The fixture's server is replaced by "servidor-da-loja" so that every case goes through the
    // resolver, which records the button's busy state.
    void testar()
    {
        QFETCH(QString, caso);
        if (!temServidor_)
            QSKIP("Sem servidor PostgreSQL de teste (scripts/test.sh)");
        Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        a.config.servidor = QStringLiteral("servidor-da-loja");
        QString senha = a.senha;
        QTcpServer livre;
        if (caso == QLatin1String("porta")) {
            // Port 0 lets the system pick a free port. Closing the listener right away leaves
            // nothing there, so the connection is refused.
            QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
            a.config.porta = livre.serverPort();
            livre.close();
        } else if (caso == QLatin1String("senha")) {
            senha = QStringLiteral("nao-e-esta");
        } else if (caso == QLatin1String("nome")) {
            // A name the resolver does not know gives the not-found failure.
            a.config.servidor = QStringLiteral("outro-nome");
        }
        ConfiguracoesView v;
        v.show();
        preencher(v, a.config, senha);
        // The resolver starts recording from here, after its fields were reset below.
        botaoTestar_ = achar<QPushButton>(v, "testarArquivo");
        textoDuranteOTeste_.clear();
        habilitadoDuranteOTeste_ = true;
        // Where the server is reached, its certificate is shown first, for the user's yes.
        if (caso == QLatin1String("certo") || caso == QLatin1String("senha")) {
            Testes::aoAbrirModal([](QWidget *caixa) {
                Testes::botao(caixa, QStringLiteral("Aceitar o certificado"))->click();
            });
        }
        clicar(v, "testarArquivo");
        // The click returns only after the test has finished. The busy text and disabled state can
        // therefore only be seen in what the resolver recorded, while the label itself is already
        // back to normal.
        QCOMPARE(textoDuranteOTeste_, QStringLiteral("Testando a conexão..."));
        QVERIFY(!habilitadoDuranteOTeste_);
        QCOMPARE(botaoTestar_->text(), QStringLiteral("Testar a conexão"));
        QVERIFY(botaoTestar_->isEnabled());

        const QString resultado = achar<QLabel>(v, "resultadoTeste")->text();
        if (caso == QLatin1String("certo")) {
            // Success is shown in green with the HTML-escaped text from SincroniaRegras.
            QCOMPARE(resultado, QStringLiteral("<span style='color:#2f9e44'>%1</span>")
                                    .arg(SincroniaRegras::textoDoTesteBemSucedido(-1).toHtmlEscaped()));
        } else {
            // Maps each failing case to the failure kind whose message, escaped and in red, must
            // be shown word for word.
            const ServidorFalhas::Falha falha = caso == QLatin1String("porta")   ? ServidorFalhas::Falha::Recusou
                                               : caso == QLatin1String("senha") ? ServidorFalhas::Falha::SenhaErrada
                                                                                  : ServidorFalhas::Falha::NaoEncontrado;
            QCOMPARE(resultado, QStringLiteral("<span style='color:#d64545'>%1</span>")
                                    .arg(ServidorFalhas::mensagem(falha, a.config).toHtmlEscaped()));
            // The typed password must never appear in the shown error.
            QVERIFY(!resultado.contains(senha));
        }
        // A test stores nothing.
        QVERIFY(!configuracoesGuardadas().join(QLatin1Char(';')).contains(QStringLiteral("arquivo_")));
        QVERIFY(cofre_->gravacoes().isEmpty());
        // Stops the resolver recording this view's button in later tests.
        botaoTestar_ = nullptr;
    }

    // "Agora não" to the certificate: nothing is trusted, no login is tried, and the screen says why.
    void certificadoRecusado()
    {
        if (!temServidor_)
            QSKIP("Sem servidor PostgreSQL de teste (scripts/test.sh)");
        const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        ConfiguracoesView v;
        v.show();
        preencher(v, a.config, a.senha);
        // Marks the server log's length so that only entries made during this test are searched
        // below.
        const int marca = servidor_.registroDoServidor().size();
        QString titulo;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            titulo = caixa->windowTitle();
            Testes::botao(caixa, QStringLiteral("Agora não"))->click();
        });
        clicar(v, "testarArquivo");
        QCOMPARE(titulo, QStringLiteral("Certificado do servidor"));
        const QString resultado = achar<QLabel>(v, "resultadoTeste")->text();
        QVERIFY2(resultado.contains(QStringLiteral("#d64545")) && resultado.contains(QStringLiteral("Primeira conexão")),
                 qPrintable(resultado));
        // Refusing the certificate must stop before any login, so the user name may not appear in
        // the new log entries.
        QVERIFY(!servidor_.registroDoServidor().mid(marca).contains(a.config.usuario));
        QVERIFY(achar<QLabel>(v, "confiancaServidor")->text().contains(QStringLiteral("ainda não foi aceito")));
    }

    // "Permitir sem criptografia": off by default, remembered, and warned about in amber while it is on.
    void semCriptografia()
    {
        ConfiguracoesView v;
        // Taller than in other tests so that the warning label fits and counts as visible.
        v.resize(900, 900);
        v.show();
        Configuracao c;
        c.servidor = QStringLiteral("servidor-da-loja");
        preencher(v, c, QStringLiteral("x"));
        QCheckBox *permitir = achar<QCheckBox>(v, "arquivoSemCriptografia");
        QLabel *aviso = achar<QLabel>(v, "avisoSemCriptografia");
        QVERIFY(!permitir->isChecked());
        QVERIFY(!aviso->isVisible());
        // The checkbox must be named for screen readers, either by accessible name or by its own
        // text.
        QVERIFY(!permitir->accessibleName().isEmpty() || !permitir->text().isEmpty());
        permitir->setChecked(true);
        QVERIFY(aviso->isVisible());
        // Only the start of the amber background colour is checked, leaving its alpha free.
        QVERIFY(aviso->styleSheet().contains(QStringLiteral("rgba(230, 170, 0")));
        QCOMPARE(aviso->text(), SincroniaRegras::avisoSemCriptografia());
        clicar(v, "salvar");
        QVERIFY(configuracoesGuardadas().contains(QStringLiteral("arquivo_sem_criptografia=1")));
        // Read back as the next start does, and still warned about while the form is locked.
        ConfiguracoesView outra;
        outra.resize(900, 900);
        outra.show();
        QVERIFY(achar<QCheckBox>(outra, "arquivoSemCriptografia")->isChecked());
        QVERIFY(!achar<QCheckBox>(outra, "arquivoSemCriptografia")->isEnabled());
        QVERIFY(achar<QLabel>(outra, "avisoSemCriptografia")->isVisible());
        // The flag also survives a plain read of the stored configuration.
        QVERIFY(ArquivoConfiguracao::lerConfiguracao().semCriptografia);
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The .moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestParteArquivo)
#include "test_parte_arquivo.moc"

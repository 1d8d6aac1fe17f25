/*
 * Edits the shared archive's settings shown inside the Dados group: the switch, server, port,
 * database, user, password and counter name, plus how the server's TLS certificate is trusted.
 * carregar fills the fields from the stored configuration, and configuracaoDosCampos rebuilds a
 * Configuracao from them for conferir, gravar, testar and the trust text. The settings screen
 * drives carregar, conferir, gravar and travar through its form part. The password field is never
 * filled from storage; an empty field stands for the stored password. The chosen authority and any
 * newly accepted certificate are kept in members until gravar stores them with the rest.
 */
#include "configuracoes/parte_arquivo_compartilhado.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "base/cofre.h"
#include "compartilhado/confianca_servidor.h"
#include "compartilhado/servidor_arquivo.h"
#include "sincronia/certificado_servidor_dialog.h"
#include "sincronia/sincronia_regras.h"
#include "disposicao.h"
#include "kit_tela.h"

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QSslCertificate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The title of every message box this panel opens.
const QString kTitulo = QStringLiteral("Arquivo compartilhado");
const int kLarguraDosCampos = 320;
// The amber box style used for the plain-text warning.
const QString kAmbar = QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid rgba(230, 170, "
                                      "0, 0.5); border-radius: 4px; padding: 6px; }");

// Ties an accepted certificate to one server and port. The name is trimmed, so "loja " and 5432
// give "loja:5432", the same key as "loja".
QString chaveDoServidor(const QString &servidor, int porta)
{
    return servidor.trimmed() + QLatin1Char(':') + QString::number(porta);
}

} // namespace

using namespace KitTela;
using namespace KitTela::Disposicao;

ParteArquivoCompartilhado::ParteArquivoCompartilhado(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("parteArquivo"));
    auto *titulo = rotulo(QStringLiteral("<b>Arquivo compartilhado</b> (lojas com mais de um balcão)"), this,
                          QString(), Qt::RichText, false);
    auto *explicacao = rotulo(QStringLiteral("Todos os computadores da loja guardam as consultas num só servidor "
                                             "PostgreSQL, e cada balcão vê no Histórico as consultas dos outros. Cada "
                                             "consulta fica também neste computador: se o servidor sair do ar, nada "
                                             "se perde. O operador do SPC passa a ser o mesmo em todos os balcões."),
                              this, QString(), Qt::AutoText);
    ligado_ = new QCheckBox(QStringLiteral("Usar um arquivo compartilhado (servidor PostgreSQL da loja)"), this);
    ligado_->setObjectName(QStringLiteral("arquivoLigado"));
    campos_ = new QWidget(this);
    campos_->setObjectName(QStringLiteral("camposArquivo"));
    // The fields are created before the connections below, which need servidor_, porta_ and the
    // buttons to exist.
    criarCampos();

    Coluna{titulo, explicacao, ligado_, campos_}.margens(0, 8, 0, 0).aplicarEm(this);

    connect(ligado_, &QCheckBox::toggled, this, &ParteArquivoCompartilhado::mostrarCampos);
    connect(semCriptografia_, &QCheckBox::toggled, this, &ParteArquivoCompartilhado::mostrarCampos);
    // Typing a server or changing the port refreshes the trust text, because the accepted
    // fingerprint is looked up for the server and port currently in the fields.
    connect(servidor_, &QLineEdit::textChanged, this, &ParteArquivoCompartilhado::mostrarConfianca);
    connect(porta_, &QSpinBox::valueChanged, this, &ParteArquivoCompartilhado::mostrarConfianca);
    connect(escolherAutoridade_, &QPushButton::clicked, this, &ParteArquivoCompartilhado::escolherAutoridade);
    // Removing the authority only clears the member. The text falls back to the accepted
    // certificate, and the change is stored only at Salvar.
    connect(tirarAutoridade_, &QPushButton::clicked, this, [this] {
        autoridade_.clear();
        mostrarCampos();
    });
    connect(testar_, &QPushButton::clicked, this, &ParteArquivoCompartilhado::testar);
    // Loading here shows the stored settings as soon as the panel exists. The screen's own load
    // later calls carregar again through its part.
    carregar();
}

void ParteArquivoCompartilhado::criarCampos()
{
    servidor_ = campo(QStringLiteral("arquivoServidor"), campos_, kLarguraDosCampos,
                      QStringLiteral("nome ou IP, ex.: 192.168.0.10"));
    servidor_->setToolTip(QStringLiteral("O computador da loja onde está o PostgreSQL"));
    porta_ = new QSpinBox(campos_);
    porta_->setObjectName(QStringLiteral("arquivoPorta"));
    // The range covers every valid TCP port. 5432 shows until carregar sets the stored port.
    porta_->setRange(1, 65535);
    porta_->setValue(5432);
    porta_->setMaximumWidth(120);
    porta_->setToolTip(QStringLiteral("A porta do PostgreSQL (a comum é 5432)"));
    banco_ = campo(QStringLiteral("arquivoBanco"), campos_, kLarguraDosCampos);
    usuario_ = campo(QStringLiteral("arquivoUsuario"), campos_, kLarguraDosCampos);
    senha_ = campoDeSenha(QStringLiteral("arquivoSenha"), campos_, kLarguraDosCampos);
    // The computer's name is the hint shown in the counter field while it is empty.
    balcao_ = campo(QStringLiteral("arquivoBalcao"), campos_, kLarguraDosCampos,
                    ArquivoConfiguracao::nomeDoComputador(), 60);
    balcao_->setToolTip(QStringLiteral("Fica gravado com cada consulta feita neste computador"));
    testar_ = botao(QStringLiteral("Testar a conexão"), QStringLiteral("testarArquivo"), campos_, LarguraPeloTexto,
                    QStringLiteral("Tenta entrar no servidor com os dados acima, sem gravar nada"));
    // Filled by mostrarResultado after a test, and cleared by carregar and at the start of testar.
    resultado_ = rotulo(QString(), campos_, QStringLiteral("resultadoTeste"));
    resultado_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Its text is chosen in mostrarCampos, depending on whether a credential store is available.
    ondeFicaASenha_ = rotulo(QString(), campos_, QStringLiteral("ondeFicaASenha"), Qt::AutoText);

    // How the server is known to be the shop's: its certificate accepted at the first connection, or an
    // authority's file; and the plain-text exception, never silent.
    confianca_ = rotulo(QString(), campos_, QStringLiteral("confiancaServidor"));
    confianca_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    escolherAutoridade_ = botao(QStringLiteral("Escolher a autoridade do certificado..."),
                                QStringLiteral("escolherAutoridade"), campos_, LarguraPeloTexto,
                                QStringLiteral("O arquivo do certificado da autoridade (CA) que emitiu o certificado "
                                               "do servidor, quando a loja tem uma"));
    tirarAutoridade_ = botao(QStringLiteral("Tirar a autoridade"), QStringLiteral("tirarAutoridade"), campos_,
                             LarguraPeloTexto);
    semCriptografia_ = new QCheckBox(
        QStringLiteral("Permitir sem criptografia (só numa rede da loja em que você confia)"), campos_);
    semCriptografia_->setObjectName(QStringLiteral("arquivoSemCriptografia"));
    semCriptografia_->setToolTip(QStringLiteral("Usa um servidor sem TLS; a senha e as consultas passam pela rede "
                                                "como texto aberto"));
    // Shown only while the plain-text box is checked; mostrarCampos keeps its visibility in step.
    avisoSemCriptografia_ = rotulo(SincroniaRegras::avisoSemCriptografia(), campos_,
                                   QStringLiteral("avisoSemCriptografia"));
    avisoSemCriptografia_->setStyleSheet(kAmbar);

    // The fields in a form; the texts that wrap below it, where their height follows their width.
    Coluna{Formulario{{QStringLiteral("Servidor:"), servidor_},
                      {QStringLiteral("Porta:"), porta_},
                      {QStringLiteral("Banco de dados:"), banco_},
                      {QStringLiteral("Usuário:"), usuario_},
                      {QStringLiteral("Senha:"), senha_},
                      {QStringLiteral("Nome deste balcão:"), balcao_}},
           Linha{testar_, esticar()},
           resultado_,
           ondeFicaASenha_,
           confianca_,
           Linha{escolherAutoridade_, tirarAutoridade_, esticar()},
           semCriptografia_,
           avisoSemCriptografia_}
        .margens(20, 0, 0, 0)
        .aplicarEm(campos_);
}

void ParteArquivoCompartilhado::carregar()
{
    const ArquivoConfiguracao::Configuracao c = ArquivoConfiguracao::lerConfiguracao();
    // setChecked emits toggled only when the value changes. The explicit mostrarCampos at the end
    // covers the case where nothing changed.
    ligado_->setChecked(c.ligado);
    servidor_->setText(c.servidor);
    porta_->setValue(c.porta);
    banco_->setText(c.banco);
    usuario_->setText(c.usuario);
    balcao_->setText(c.balcao);
    semCriptografia_->setChecked(c.semCriptografia);
    autoridade_ = c.autoridade;
    certificado_ = c.certificado;
    // The accepted certificate is remembered with the server key it belongs to.
    // configuracaoDosCampos drops it once the fields name another server or port.
    certificadoDe_ = chaveDoServidor(c.servidor, c.porta);
    // The stored password is never put into the field. An empty field means "keep the stored one"
    // to senhaParaUsar and gravar.
    senha_->clear();
    resultado_->clear();
    mostrarCampos();
}

void ParteArquivoCompartilhado::mostrarCampos()
{
    // The fields are hidden while the switch is off, but their values are kept and still saved.
    campos_->setVisible(ligado_->isChecked());
    QString semCofre;
    // The password note follows the running archive, not the checkbox. When the archive is off,
    // precisaDaSenha is not called and semCofre stays empty, so the credential store wording is
    // shown. Either a still-needed password or a reported reason selects the no-store wording.
    const bool pedida = ArquivoCompartilhado::ligado() && ArquivoCompartilhado::precisaDaSenha(&semCofre);
    // The hint says a password is stored without revealing it. It is empty when none is held.
    senha_->setPlaceholderText(ArquivoCompartilhado::temSenha() ? QStringLiteral("guardada (digite outra para trocar)")
                                                                : QString());
    ondeFicaASenha_->setText(
        pedida || !semCofre.isEmpty()
            ? QStringLiteral("Este computador não tem um cofre de senhas disponível: a senha não fica gravada e é "
                             "pedida cada vez que o Tarvela abre.")
            : QStringLiteral("A senha fica no cofre de senhas do sistema (no Windows, o Gerenciador de Credenciais), "
                             "nunca no banco de dados do Tarvela."));
    // The test button follows only the switch, so the test can run while the form is locked.
    testar_->setEnabled(ligado_->isChecked());
    avisoSemCriptografia_->setVisible(semCriptografia_->isChecked());
    mostrarConfianca();
}

void ParteArquivoCompartilhado::mostrarConfianca()
{
    QString texto;
    // autoridade_ always holds PEM, because escolherAutoridade converts DER. An empty or
    // unreadable value gives an empty list, and the accepted certificate is described instead.
    const QList<QSslCertificate> autoridade = QSslCertificate::fromData(autoridade_, QSsl::Pem);
    if (!autoridade.isEmpty()) {
        const QString nome = autoridade.first().subjectDisplayName();
        texto = QStringLiteral("O servidor é conferido pela autoridade <b>%1</b> (SHA-256 %2).")
                    .arg(nome.toHtmlEscaped(), ServidorTls::impressao(autoridade.first()));
    } else {
        // The lookup uses the fields' configuration, so editing the server or port immediately
        // shows whether that server's certificate was accepted.
        const ArquivoConfiguracao::Configuracao c = configuracaoDosCampos();
        const QString impressao = ConfiancaServidor::impressaoAceita(c);
        texto = impressao.isEmpty()
                    ? QStringLiteral("O certificado do servidor ainda não foi aceito neste computador: o Tarvela mostra "
                                     "a impressão digital dele em <b>Testar a conexão</b> (ou na primeira conexão) "
                                     "para você conferir.")
                    : QStringLiteral("Certificado do servidor aceito neste computador (SHA-256 %1). Se outro aparecer "
                                     "no lugar dele, a conexão é recusada.")
                          .arg(impressao);
    }
    confianca_->setText(texto);
    // "Tirar" appears only while an authority is set. Both authority buttons are enabled here from
    // travado_, because travar disables only the entry fields.
    tirarAutoridade_->setVisible(!autoridade.isEmpty());
    escolherAutoridade_->setEnabled(!travado_);
    tirarAutoridade_->setEnabled(!travado_);
}

void ParteArquivoCompartilhado::escolherAutoridade()
{
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QStringLiteral("Autoridade do certificado do servidor"), QString(),
        QStringLiteral("Certificados (*.crt *.pem *.cer);;Todos os arquivos (*)"));
    // An empty name means the dialog was cancelled, and the current authority stays as it is.
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    QList<QSslCertificate> lidos;
    if (f.open(QIODevice::ReadOnly)) {
        // At most 1 MiB (1024 × 1024 bytes) is read. PEM is tried first and DER is the fallback,
        // so a single DER certificate is still accepted.
        const QByteArray dados = f.read(1024 * 1024);
        lidos = QSslCertificate::fromData(dados, QSsl::Pem);
        if (lidos.isEmpty())
            lidos = QSslCertificate::fromData(dados, QSsl::Der);
    }
    if (lidos.isEmpty()) {
        QMessageBox::warning(this, kTitulo,
                             QStringLiteral("O arquivo %1 não tem um certificado (em PEM ou DER).")
                                 .arg(QDir::toNativeSeparators(arquivo)),
                             QMessageBox::Ok);
        return;
    }
    // Every certificate read is turned into PEM and concatenated, so mostrarConfianca can parse
    // autoridade_ as PEM whatever the file's format was.
    QByteArray pem;
    for (const QSslCertificate &c : std::as_const(lidos))
        pem += c.toPem();
    // Held in memory only. configuracaoDosCampos passes it on, so it is stored at Salvar.
    autoridade_ = pem;
    mostrarCampos();
}

void ParteArquivoCompartilhado::travar(bool travado)
{
    travado_ = travado;
    // Only the entry widgets are listed. The authority buttons and the test button get their state
    // in mostrarCampos and mostrarConfianca, which the call below runs.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ligado_, servidor_, porta_, banco_, usuario_, senha_, balcao_, semCriptografia_})
        w->setEnabled(!travado);
    mostrarCampos();
}

ArquivoConfiguracao::Configuracao ParteArquivoCompartilhado::configuracaoDosCampos() const
{
    ArquivoConfiguracao::Configuracao c;
    c.ligado = ligado_->isChecked();
    // Text fields are trimmed, so stray spaces never reach the stored configuration or the
    // missing-field checks.
    c.servidor = servidor_->text().trimmed();
    c.porta = porta_->value();
    c.banco = banco_->text().trimmed();
    c.usuario = usuario_->text().trimmed();
    c.balcao = balcao_->text().trimmed();
    c.semCriptografia = semCriptografia_->isChecked();
    c.autoridade = autoridade_;
    // The accepted certificate travels only while the fields still name the server it was accepted
    // for. For example, with a certificate accepted for "loja:5432", changing the port to 5433
    // leaves certificado empty.
    if (chaveDoServidor(c.servidor, c.porta) == certificadoDe_)
        c.certificado = certificado_;
    return c;
}

QString ParteArquivoCompartilhado::senhaParaUsar() const
{
    // An empty field falls back to the stored password held by ArquivoCompartilhado.
    return senha_->text().isEmpty() ? ArquivoCompartilhado::senha() : senha_->text();
}

bool ParteArquivoCompartilhado::conferir()
{
    const ArquivoConfiguracao::Configuracao c = configuracaoDosCampos();
    // With the switch off, nothing is required, so the save goes on.
    if (!c.ligado)
        return true;
    QString falta;
    QWidget *onde = nullptr;
    // Checked in this order: server, database, user, password. Only the first missing one is
    // reported and focused. The password may come from storage, so none has to be typed when one
    // is already held.
    if (c.servidor.isEmpty()) {
        falta = ServidorFalhas::mensagem(ServidorFalhas::Falha::SemEndereco, c);
        onde = servidor_;
    } else if (c.banco.isEmpty()) {
        falta = QStringLiteral("Preencha o nome do banco de dados no servidor.");
        onde = banco_;
    } else if (c.usuario.isEmpty()) {
        falta = QStringLiteral("Preencha o usuário do PostgreSQL.");
        onde = usuario_;
    } else if (senhaParaUsar().isEmpty()) {
        falta = QStringLiteral("Digite a senha do usuário \"%1\" no servidor.").arg(c.usuario);
        onde = senha_;
    }
    if (falta.isEmpty())
        return true;
    QMessageBox::warning(this, kTitulo, falta, QMessageBox::Ok);
    // onde is set in every branch that sets falta, so it is non-null here.
    onde->setFocus();
    return false;
}

void ParteArquivoCompartilhado::gravar()
{
    const ArquivoConfiguracao::Configuracao c = configuracaoDosCampos();
    // Compares the fields with the running configuration. That result and a newly typed password
    // decide whether the archive is reconfigured below.
    const bool outra = c != ArquivoCompartilhado::configuracao();
    // Detects switching off from on, the only case that erases the stored password.
    const bool desligou = !c.ligado && ArquivoCompartilhado::configuracao().ligado;
    const QString nova = senha_->text();
    // The field is cleared before anything is stored, so the typed password stays only in nova.
    senha_->clear();
    ArquivoConfiguracao::salvarConfiguracao(c);
    if (desligou) {
        // Switched off, the server's password has no business staying in the credential store.
        Cofre::apagar(QLatin1String(ArquivoConfiguracao::kNomeDaSenha));
        // Also drops the password held in memory, not just the stored copy.
        ArquivoCompartilhado::definirSenha(QString());
    }
    if (!nova.isEmpty()) {
        QString semCofre;
        // When the credential store refuses, semCofre carries the reason, which is shown to the
        // user.
        if (!ArquivoCompartilhado::guardarSenha(nova, &semCofre)) {
            QMessageBox::information(
                this, kTitulo,
                QStringLiteral("A senha não ficou gravada: %1\n\nEla vale até o Tarvela fechar, e é pedida de novo "
                               "cada vez que ele abrir.")
                    .arg(semCofre),
                QMessageBox::Ok);
        }
    }
    // Saving unchanged settings with an empty password field leaves the running archive as it is.
    if (outra || !nova.isEmpty())
        ArquivoCompartilhado::reconfigurar(c);
    // The placeholder and the password note depend on the state just stored, so they are
    // refreshed.
    mostrarCampos();
}

void ParteArquivoCompartilhado::testar()
{
    // The label is kept so it can be restored after the test.
    const QString texto = testar_->text();
    testar_->setEnabled(false);
    testar_->setText(QStringLiteral("Testando a conexão..."));
    resultado_->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The test runs synchronously on this thread, so the button is repainted first to show the
    // "Testando" label and disabled state before the event loop blocks.
    testar_->repaint();
    ArquivoConfiguracao::Configuracao c = configuracaoDosCampos();
    ServidorArquivo::Teste t = ServidorArquivo::testar(c, senhaParaUsar());
    QApplication::restoreOverrideCursor();
    // A certificate seen for the first time, or changed: the user compares it and says yes, then the test runs
    // again with it. It is kept with the settings at "Salvar".
    if (CertificadoServidorDialog::perguntar(this, c, t.diagnostico)) {
        certificado_ = t.diagnostico.certificados.novo;
        certificadoDe_ = chaveDoServidor(c.servidor, c.porta);
        c.certificado = certificado_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        t = ServidorArquivo::testar(c, senhaParaUsar());
        QApplication::restoreOverrideCursor();
    }
    testar_->setText(texto);
    // Re-enabled according to the switch rather than simply restored.
    testar_->setEnabled(ligado_->isChecked());
    // The trust text is refreshed because a certificate may have just been accepted.
    mostrarConfianca();
    if (!t.diagnostico.ok()) {
        mostrarResultado(false, t.diagnostico.mensagem);
        return;
    }
    // A successful test also shows a note about encryption and authentication, in amber below the
    // result.
    const QString nota = SincroniaRegras::notaDoTeste(t.criptografada, t.autenticacao);
    mostrarResultado(true, SincroniaRegras::textoDoTesteBemSucedido(t.consultas), nota);
}

void ParteArquivoCompartilhado::mostrarResultado(bool ok, const QString &texto, const QString &nota)
{
    // Escapes the text and turns each newline into <br>, so multi-line messages keep their lines
    // inside the rich-text label.
    const auto trecho = [](const QString &cor, const QString &t) {
        return QStringLiteral("<span style='color:%1'>%2</span>")
            .arg(cor, t.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    };
    // Green for success and red for failure. An empty nota adds nothing.
    QString html = trecho(ok ? QStringLiteral("#2f9e44") : QStringLiteral("#d64545"), texto);
    if (!nota.isEmpty())
        html += QStringLiteral("<br><br>") + trecho(QStringLiteral("#b08900"), nota);
    resultado_->setText(html);
}

#include "configuracoes/parte_arquivo_compartilhado.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "base/cofre.h"
#include "tela/largura_botao.h"
#include "compartilhado/confianca_servidor.h"
#include "compartilhado/servidor_arquivo.h"
#include "sincronia/certificado_servidor_dialog.h"
#include "sincronia/sincronia_regras.h"

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QSslCertificate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kTitulo = QStringLiteral("Arquivo compartilhado");
const QString kAmbar = QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid rgba(230, 170, "
                                      "0, 0.5); border-radius: 4px; padding: 6px; }");

QString chaveDoServidor(const QString &servidor, int porta)
{
    return servidor.trimmed() + QLatin1Char(':') + QString::number(porta);
}

QLineEdit *campo(const QString &nome, QWidget *pai)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setMaximumWidth(320);
    return c;
}

} // namespace

ParteArquivoCompartilhado::ParteArquivoCompartilhado(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("parteArquivo"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);

    auto *titulo = new QLabel(QStringLiteral("<b>Arquivo compartilhado</b> (lojas com mais de um balcão)"), this);
    titulo->setTextFormat(Qt::RichText);
    layout->addWidget(titulo);
    auto *explicacao = new QLabel(
        QStringLiteral("Todos os computadores da loja guardam as consultas num só servidor PostgreSQL, e cada balcão "
                       "vê no Histórico as consultas dos outros. Cada consulta fica também neste computador: se o "
                       "servidor sair do ar, nada se perde. O operador do SPC passa a ser o mesmo em todos os balcões."),
        this);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);

    ligado_ = new QCheckBox(QStringLiteral("Usar um arquivo compartilhado (servidor PostgreSQL da loja)"), this);
    ligado_->setObjectName(QStringLiteral("arquivoLigado"));
    layout->addWidget(ligado_);

    campos_ = new QWidget(this);
    campos_->setObjectName(QStringLiteral("camposArquivo"));
    auto *colunaDosCampos = new QVBoxLayout(campos_);
    colunaDosCampos->setContentsMargins(20, 0, 0, 0);
    // The fields in a form; the texts that wrap below it, where their height follows their width.
    auto *formulario = new QFormLayout;
    colunaDosCampos->addLayout(formulario);
    servidor_ = campo(QStringLiteral("arquivoServidor"), campos_);
    servidor_->setPlaceholderText(QStringLiteral("nome ou IP, ex.: 192.168.0.10"));
    servidor_->setToolTip(QStringLiteral("O computador da loja onde está o PostgreSQL"));
    formulario->addRow(QStringLiteral("Servidor:"), servidor_);
    porta_ = new QSpinBox(campos_);
    porta_->setObjectName(QStringLiteral("arquivoPorta"));
    porta_->setRange(1, 65535);
    porta_->setValue(5432);
    porta_->setMaximumWidth(120);
    porta_->setToolTip(QStringLiteral("A porta do PostgreSQL (a comum é 5432)"));
    formulario->addRow(QStringLiteral("Porta:"), porta_);
    banco_ = campo(QStringLiteral("arquivoBanco"), campos_);
    formulario->addRow(QStringLiteral("Banco de dados:"), banco_);
    usuario_ = campo(QStringLiteral("arquivoUsuario"), campos_);
    formulario->addRow(QStringLiteral("Usuário:"), usuario_);
    senha_ = campo(QStringLiteral("arquivoSenha"), campos_);
    senha_->setEchoMode(QLineEdit::Password);
    formulario->addRow(QStringLiteral("Senha:"), senha_);
    balcao_ = campo(QStringLiteral("arquivoBalcao"), campos_);
    balcao_->setPlaceholderText(ArquivoConfiguracao::nomeDoComputador());
    balcao_->setMaxLength(60);
    balcao_->setToolTip(QStringLiteral("Fica gravado com cada consulta feita neste computador"));
    formulario->addRow(QStringLiteral("Nome deste balcão:"), balcao_);

    testar_ = new QPushButton(QStringLiteral("Testar a conexão"), campos_);
    testar_->setObjectName(QStringLiteral("testarArquivo"));
    testar_->setToolTip(QStringLiteral("Tenta entrar no servidor com os dados acima, sem gravar nada"));
    LarguraBotao::aplicar(testar_);
    resultado_ = new QLabel(campos_);
    resultado_->setObjectName(QStringLiteral("resultadoTeste"));
    resultado_->setTextFormat(Qt::RichText);
    resultado_->setWordWrap(true);
    resultado_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *linhaTeste = new QHBoxLayout;
    linhaTeste->addWidget(testar_);
    linhaTeste->addStretch();
    colunaDosCampos->addLayout(linhaTeste);
    colunaDosCampos->addWidget(resultado_);

    ondeFicaASenha_ = new QLabel(campos_);
    ondeFicaASenha_->setObjectName(QStringLiteral("ondeFicaASenha"));
    ondeFicaASenha_->setWordWrap(true);
    colunaDosCampos->addWidget(ondeFicaASenha_);

    // How the server is known to be the shop's: its certificate accepted at the first connection, or an
    // authority's file; and the plain-text exception, never silent.
    confianca_ = new QLabel(campos_);
    confianca_->setObjectName(QStringLiteral("confiancaServidor"));
    confianca_->setTextFormat(Qt::RichText);
    confianca_->setWordWrap(true);
    confianca_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    colunaDosCampos->addWidget(confianca_);
    escolherAutoridade_ = new QPushButton(QStringLiteral("Escolher a autoridade do certificado..."), campos_);
    escolherAutoridade_->setObjectName(QStringLiteral("escolherAutoridade"));
    escolherAutoridade_->setToolTip(QStringLiteral("O arquivo do certificado da autoridade (CA) que emitiu o "
                                                   "certificado do servidor, quando a loja tem uma"));
    LarguraBotao::aplicar(escolherAutoridade_);
    tirarAutoridade_ = new QPushButton(QStringLiteral("Tirar a autoridade"), campos_);
    tirarAutoridade_->setObjectName(QStringLiteral("tirarAutoridade"));
    LarguraBotao::aplicar(tirarAutoridade_);
    auto *linhaAutoridade = new QHBoxLayout;
    linhaAutoridade->addWidget(escolherAutoridade_);
    linhaAutoridade->addWidget(tirarAutoridade_);
    linhaAutoridade->addStretch();
    colunaDosCampos->addLayout(linhaAutoridade);
    semCriptografia_ = new QCheckBox(QStringLiteral("Permitir sem criptografia (só numa rede da loja em que você confia)"),
                                     campos_);
    semCriptografia_->setObjectName(QStringLiteral("arquivoSemCriptografia"));
    semCriptografia_->setToolTip(QStringLiteral("Usa um servidor sem TLS; a senha e as consultas passam pela rede "
                                                "como texto aberto"));
    colunaDosCampos->addWidget(semCriptografia_);
    avisoSemCriptografia_ = new QLabel(SincroniaRegras::avisoSemCriptografia(), campos_);
    avisoSemCriptografia_->setObjectName(QStringLiteral("avisoSemCriptografia"));
    avisoSemCriptografia_->setTextFormat(Qt::RichText);
    avisoSemCriptografia_->setWordWrap(true);
    avisoSemCriptografia_->setStyleSheet(kAmbar);
    colunaDosCampos->addWidget(avisoSemCriptografia_);
    layout->addWidget(campos_);

    connect(ligado_, &QCheckBox::toggled, this, &ParteArquivoCompartilhado::mostrarCampos);
    connect(semCriptografia_, &QCheckBox::toggled, this, &ParteArquivoCompartilhado::mostrarCampos);
    connect(servidor_, &QLineEdit::textChanged, this, &ParteArquivoCompartilhado::mostrarConfianca);
    connect(porta_, &QSpinBox::valueChanged, this, &ParteArquivoCompartilhado::mostrarConfianca);
    connect(escolherAutoridade_, &QPushButton::clicked, this, &ParteArquivoCompartilhado::escolherAutoridade);
    connect(tirarAutoridade_, &QPushButton::clicked, this, [this] {
        autoridade_.clear();
        mostrarCampos();
    });
    connect(testar_, &QPushButton::clicked, this, &ParteArquivoCompartilhado::testar);
    carregar();
}

void ParteArquivoCompartilhado::carregar()
{
    const ArquivoConfiguracao::Configuracao c = ArquivoConfiguracao::lerConfiguracao();
    ligado_->setChecked(c.ligado);
    servidor_->setText(c.servidor);
    porta_->setValue(c.porta);
    banco_->setText(c.banco);
    usuario_->setText(c.usuario);
    balcao_->setText(c.balcao);
    semCriptografia_->setChecked(c.semCriptografia);
    autoridade_ = c.autoridade;
    certificado_ = c.certificado;
    certificadoDe_ = chaveDoServidor(c.servidor, c.porta);
    senha_->clear();
    resultado_->clear();
    mostrarCampos();
}

void ParteArquivoCompartilhado::mostrarCampos()
{
    campos_->setVisible(ligado_->isChecked());
    QString semCofre;
    const bool pedida = ArquivoCompartilhado::ligado() && ArquivoCompartilhado::precisaDaSenha(&semCofre);
    senha_->setPlaceholderText(ArquivoCompartilhado::temSenha() ? QStringLiteral("guardada (digite outra para trocar)")
                                                                : QString());
    ondeFicaASenha_->setText(
        pedida || !semCofre.isEmpty()
            ? QStringLiteral("Este computador não tem um cofre de senhas disponível: a senha não fica gravada e é "
                             "pedida cada vez que o Tarvela abre.")
            : QStringLiteral("A senha fica no cofre de senhas do sistema (no Windows, o Gerenciador de Credenciais), "
                             "nunca no banco de dados do Tarvela."));
    testar_->setEnabled(ligado_->isChecked());
    avisoSemCriptografia_->setVisible(semCriptografia_->isChecked());
    mostrarConfianca();
}

void ParteArquivoCompartilhado::mostrarConfianca()
{
    QString texto;
    const QList<QSslCertificate> autoridade = QSslCertificate::fromData(autoridade_, QSsl::Pem);
    if (!autoridade.isEmpty()) {
        const QString nome = autoridade.first().subjectDisplayName();
        texto = QStringLiteral("O servidor é conferido pela autoridade <b>%1</b> (SHA-256 %2).")
                    .arg(nome.toHtmlEscaped(), ServidorTls::impressao(autoridade.first()));
    } else {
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
    tirarAutoridade_->setVisible(!autoridade.isEmpty());
    escolherAutoridade_->setEnabled(!travado_);
    tirarAutoridade_->setEnabled(!travado_);
}

void ParteArquivoCompartilhado::escolherAutoridade()
{
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QStringLiteral("Autoridade do certificado do servidor"), QString(),
        QStringLiteral("Certificados (*.crt *.pem *.cer);;Todos os arquivos (*)"));
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    QList<QSslCertificate> lidos;
    if (f.open(QIODevice::ReadOnly)) {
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
    QByteArray pem;
    for (const QSslCertificate &c : std::as_const(lidos))
        pem += c.toPem();
    autoridade_ = pem;
    mostrarCampos();
}

void ParteArquivoCompartilhado::travar(bool travado)
{
    travado_ = travado;
    for (QWidget *w :
         std::initializer_list<QWidget *>{ligado_, servidor_, porta_, banco_, usuario_, senha_, balcao_, semCriptografia_})
        w->setEnabled(!travado);
    mostrarCampos();
}

ArquivoConfiguracao::Configuracao ParteArquivoCompartilhado::configuracaoDosCampos() const
{
    ArquivoConfiguracao::Configuracao c;
    c.ligado = ligado_->isChecked();
    c.servidor = servidor_->text().trimmed();
    c.porta = porta_->value();
    c.banco = banco_->text().trimmed();
    c.usuario = usuario_->text().trimmed();
    c.balcao = balcao_->text().trimmed();
    c.semCriptografia = semCriptografia_->isChecked();
    c.autoridade = autoridade_;
    if (chaveDoServidor(c.servidor, c.porta) == certificadoDe_)
        c.certificado = certificado_;
    return c;
}

QString ParteArquivoCompartilhado::senhaParaUsar() const
{
    return senha_->text().isEmpty() ? ArquivoCompartilhado::senha() : senha_->text();
}

bool ParteArquivoCompartilhado::conferir()
{
    const ArquivoConfiguracao::Configuracao c = configuracaoDosCampos();
    if (!c.ligado)
        return true;
    QString falta;
    QWidget *onde = nullptr;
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
    onde->setFocus();
    return false;
}

void ParteArquivoCompartilhado::gravar()
{
    const ArquivoConfiguracao::Configuracao c = configuracaoDosCampos();
    const bool outra = c != ArquivoCompartilhado::configuracao();
    const bool desligou = !c.ligado && ArquivoCompartilhado::configuracao().ligado;
    const QString nova = senha_->text();
    senha_->clear();
    ArquivoConfiguracao::salvarConfiguracao(c);
    if (desligou) {
        // Switched off, the server's password has no business staying in the credential store.
        Cofre::apagar(QLatin1String(ArquivoConfiguracao::kNomeDaSenha));
        ArquivoCompartilhado::definirSenha(QString());
    }
    if (!nova.isEmpty()) {
        QString semCofre;
        if (!ArquivoCompartilhado::guardarSenha(nova, &semCofre)) {
            QMessageBox::information(
                this, kTitulo,
                QStringLiteral("A senha não ficou gravada: %1\n\nEla vale até o Tarvela fechar, e é pedida de novo "
                               "cada vez que ele abrir.")
                    .arg(semCofre),
                QMessageBox::Ok);
        }
    }
    if (outra || !nova.isEmpty())
        ArquivoCompartilhado::reconfigurar(c);
    mostrarCampos();
}

void ParteArquivoCompartilhado::testar()
{
    const QString texto = testar_->text();
    testar_->setEnabled(false);
    testar_->setText(QStringLiteral("Testando a conexão..."));
    resultado_->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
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
    testar_->setEnabled(ligado_->isChecked());
    mostrarConfianca();
    if (!t.diagnostico.ok()) {
        mostrarResultado(false, t.diagnostico.mensagem);
        return;
    }
    const QString nota = SincroniaRegras::notaDoTeste(t.criptografada, t.autenticacao);
    mostrarResultado(true, SincroniaRegras::textoDoTesteBemSucedido(t.consultas), nota);
}

void ParteArquivoCompartilhado::mostrarResultado(bool ok, const QString &texto, const QString &nota)
{
    const auto trecho = [](const QString &cor, const QString &t) {
        return QStringLiteral("<span style='color:%1'>%2</span>")
            .arg(cor, t.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    };
    QString html = trecho(ok ? QStringLiteral("#2f9e44") : QStringLiteral("#d64545"), texto);
    if (!nota.isEmpty())
        html += QStringLiteral("<br><br>") + trecho(QStringLiteral("#b08900"), nota);
    resultado_->setText(html);
}

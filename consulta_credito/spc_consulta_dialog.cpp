/*
 * The modal credit query dialog: it shows what will be consulted and whether it is charged,
 * collects the authorisation (a tick, its date and its form) and the web-service password, sends
 * one query through ConsultaCredito::consultar, and hands a good answer to the host's Gravar. The
 * public consultar runs it and returns the id kept in the shared id_, where 0 means nothing was
 * stored. consultando_ blocks a second send while a reply is pending. The reply callback reaches
 * the dialog only through QPointers, because it may arrive after the dialog is gone.
 */
#include "spc_telas.h"

#include "disposicao.h"
#include "kit_tela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>

#include <memory>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace ConsultaCreditoTelas {

namespace {

const char *const kVerde = "#2f9e44";
const char *const kVermelho = "#d64545";
const char *const kAmbar = "#b08900";

bool producao(const ConsultaCredito::Config &config)
{
    return config.ambiente == QLatin1String("producao");
}

// "J" marks a company, which uses the CNPJ label and produtoPj; any other type uses CPF and
// produtoPf.
bool empresa(const Alvo &alvo)
{
    return alvo.tipo == QLatin1String("J");
}

QString produtoDe(const ConsultaCredito::Config &config, const Alvo &alvo)
{
    return empresa(alvo) ? config.produtoPj : config.produtoPf;
}

// Rich text: the name and operator are HTML-escaped, the name line is left out when blank, and
// production adds the amber charge warning.
QString textoDeConferencia(const ConsultaCredito::Config &config, const Alvo &alvo)
{
    const QString pessoa = alvo.nome.trimmed().isEmpty()
        ? QString()
        : QStringLiteral("<b>Pessoa:</b> %1<br>").arg(alvo.nome.toHtmlEscaped());
    const QString custo = producao(config)
        ? QStringLiteral("<span style='color:%1'><b>Esta consulta é cobrada pela CDL.</b></span>")
              .arg(QLatin1String(kAmbar))
        : QStringLiteral("Teste: sem custo, com dados de mentira.");
    return QStringLiteral("<b>Conferir antes de consultar</b><br><br>%1<b>%2:</b> %3<br><b>Produto do SPC:</b> %4"
                          "<br><b>Operador:</b> %5<br><b>Ambiente:</b> %6<br><br>%7")
        .arg(pessoa, empresa(alvo) ? QStringLiteral("CNPJ") : QStringLiteral("CPF"),
             ConsultaCredito::documentoFormatado(alvo.documento), produtoDe(config, alvo),
             config.operador.toHtmlEscaped(), ConsultaCredito::nomeDoAmbiente(config.ambiente).toHtmlEscaped(),
             custo);
}

// Names the environment briefly and asks for the password again, since the field was cleared on
// sending.
QString textoDeFalha(const ConsultaCredito::Config &config, const QString &mensagem)
{
    return QStringLiteral("<span style='color:%1'>❌ %2</span><br>Tentativa com o operador %3, no ambiente %4."
                          "<br>Digite a senha de novo para tentar outra vez.")
        .arg(QLatin1String(kVermelho), mensagem.toHtmlEscaped(), config.operador.toHtmlEscaped(),
             producao(config) ? QStringLiteral("Produção") : QStringLiteral("Treinamento"));
}

// The answer arrived (and, in production, was charged) but the host could not store it.
QString textoDeGravacaoFalhou(const QString &protocolo)
{
    // Shows the protocol because a new attempt would be another query.
    return QStringLiteral("<span style='color:%1'>❌ A resposta do SPC chegou (protocolo %2), mas não foi possível "
                          "gravar no histórico.</span><br>Anote o protocolo: consultar de novo faz outra consulta.")
        .arg(QLatin1String(kVermelho), protocolo.toHtmlEscaped());
}

class ConsultaDialog : public QDialog
{
public:
    // rede_ belongs to the dialog; id_ is shared so the stored id outlives it.
    ConsultaDialog(QWidget *pai, const ConsultaCredito::Config &config, const Alvo &alvo,
                   const ConsultaCredito::Consulta &modelo, Gravar gravar)
        : QDialog(pai), config_(config), alvo_(alvo), modelo_(modelo), gravar_(std::move(gravar)),
          rede_(new QNetworkAccessManager(this)), id_(std::make_shared<qint64>(0))
    {
        setWindowTitle(QStringLiteral("Consultar crédito no SPC"));
        auto *conferir = rotulo(textoDeConferencia(config_, alvo_), this, QStringLiteral("conferir"));
        // A minimum width so the long confirmation text wraps instead of squeezing.
        conferir->setMinimumWidth(460);
        criarCampos();
        auto *aviso = rotulo(
            QStringLiteral("🔒 A senha é usada só nesta consulta e apagada em seguida; não fica gravada."), this,
            QStringLiteral("avisoSenha"), Qt::AutoText);
        aviso->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 4px; padding: 6px;")
                                 .arg(QLatin1String(kVerde)));
        status_ = rotulo(QString(), this, QStringLiteral("status"));
        consultar_ = botao(QStringLiteral("Consultar"), QStringLiteral("consultar"), this, Padrao);
        auto *cancelar = botao(QStringLiteral("Cancelar"), QStringLiteral("cancelar"), this, ForaDoEnter);

        Coluna{conferir,
               Formulario{Par(autorizou_),
                          {QStringLiteral("Autorizou em:"), data_},
                          {QStringLiteral("Como:"), forma_},
                          {QStringLiteral("Senha de WebService:"), senha_}},
               aviso,
               status_,
               Linha{esticar(1), consultar_, cancelar}}
            .aplicarEm(this);
        // The dialog is at least as large as its contents.
        layout()->setSizeConstraint(QLayout::SetMinimumSize);

        // The tick and the password both gate the Consultar button.
        connect(autorizou_, &QCheckBox::toggled, this, [this] { atualizarBotao(); });
        connect(senha_, &QLineEdit::textChanged, this, [this] { atualizarBotao(); });
        connect(consultar_, &QPushButton::clicked, this, [this] { enviar(); });
        connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
        // Starts disabled: nothing is ticked and no password has been typed.
        atualizarBotao();
        senha_->setFocus();
    }

    std::shared_ptr<qint64> id() const { return id_; }

private:
    // The authorisation (ticked, its date and form) and the web-service password.
    void criarCampos()
    {
        autorizou_ = new QCheckBox(QStringLiteral("A pessoa autorizou esta consulta"), this);
        autorizou_->setObjectName(QStringLiteral("autorizou"));
        autorizou_->setToolTip(
            QStringLiteral("Obrigatório (LGPD e regras do SPC): guarde a autorização assinada ou a mensagem"));
        // Defaults to today and cannot go past it, so an authorisation is never in the future.
        const QDate hoje = QDate::currentDate();
        data_ = new QDateEdit(hoje, this);
        data_->setObjectName(QStringLiteral("autorizadoEm"));
        data_->setCalendarPopup(true);
        data_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        data_->setMaximumDate(hoje);
        forma_ = new QComboBox(this);
        forma_->setObjectName(QStringLiteral("forma"));
        // Items show the label and keep the key, which goes into autorizacaoForma.
        for (const auto &par : ConsultaCredito::formasDeAutorizacao())
            forma_->addItem(par.second, par.first);
        forma_->setCurrentIndex(0);
        senha_ = campoDeSenha(QStringLiteral("senha"), this);
        senha_->setToolTip(QStringLiteral("A senha de WebService do operador (não é a do site). Não fica gravada."));
    }

    // A long failure text needs more height; without this the wrapped labels above it get squeezed.
    void caber()
    {
        // heightForWidth of the current width; the dialog only grows, never shrinks.
        const int altura = heightForWidth(width());
        if (altura > height())
            resize(width(), altura);
    }

    // Also off while a query is in flight: typing during the wait must not start a second, charged one.
    void atualizarBotao()
    {
        consultar_->setEnabled(!consultando_ && autorizou_->isChecked() && !senha_->text().isEmpty());
    }

    void enviar()
    {
        // Repeats the button's conditions so a call while they fail does nothing.
        if (consultando_ || !autorizou_->isChecked() || senha_->text().isEmpty())
            return;
        // The password is copied to bytes and the field cleared at once; consultar wipes the copy.
        QByteArray senha = senha_->text().toUtf8();
        senha_->clear();
        consultando_ = true;
        consultar_->setEnabled(false);
        // The authorisation stays fixed while the query is pending.
        autorizou_->setEnabled(false);
        status_->setText(QStringLiteral("Consultando o SPC... (pode levar até um minuto)"));

        // The record starts from the host's model and takes the target, product, environment and
        // the authorisation date as yyyy-MM-dd.
        ConsultaCredito::Consulta consulta = modelo_;
        consulta.documento = alvo_.documento;
        consulta.tipo = alvo_.tipo;
        consulta.produto = produtoDe(config_, alvo_);
        consulta.ambiente = config_.ambiente;
        consulta.autorizacaoData = data_->date().toString(QStringLiteral("yyyy-MM-dd"));
        consulta.autorizacaoForma = forma_->currentData().toString();

        // The answer may arrive after the dialog is gone: every widget is reached through a guard.
        QPointer<ConsultaDialog> dialogo(this);
        QPointer<QCheckBox> autorizou(autorizou_);
        QPointer<QLabel> status(status_);
        // Copies captured by value because the callback may outlive the dialog.
        const ConsultaCredito::Config config = config_;
        const Gravar gravar = gravar_;
        const std::shared_ptr<qint64> id = id_;
        ConsultaCredito::consultar(
            rede_, config_, alvo_.tipo, alvo_.documento, senha,
            [dialogo, autorizou, status, config, consulta, gravar, id](const ConsultaCredito::Resultado &resultado,
                                                                       const QByteArray &resposta) mutable {
                // If any guard is null the dialog is gone, and the answer is discarded without
                // being stored.
                if (!dialogo || !autorizou || !status)
                    return;
                // Ready for another try; the button stays off until a new password is typed.
                dialogo->consultando_ = false;
                autorizou->setEnabled(true);
                dialogo->atualizarBotao();
                if (!resultado.ok) {
                    status->setText(textoDeFalha(config, resultado.mensagem));
                    dialogo->caber();
                    return;
                }
                consulta.protocolo = resultado.protocolo;
                consulta.restricao = resultado.restricao;
                // The bureau's name is used only when the model brought none.
                if (consulta.nome.trimmed().isEmpty())
                    consulta.nome = resultado.nome;
                // The bureau's timestamp when valid, otherwise the local clock.
                const QDateTime quando = resultado.data.isValid() ? resultado.data : QDateTime::currentDateTime();
                consulta.consultadoEm = quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // With no gravar callback the id is 0 and counts as a storage failure; a non-zero
                // id goes into the shared id_ that consultar returns.
                QString erro;
                *id = gravar ? gravar(consulta, resposta, &erro) : 0;
                if (*id != 0) {
                    // Stored, so exec() ends with the dialog accepted.
                    dialogo->accept();
                    return;
                }
                status->setText(textoDeGravacaoFalhou(resultado.protocolo));
                dialogo->caber();
                // Failing to store after a successful query also gets a blocking box, with the
                // host's error text.
                QMessageBox::critical(dialogo, QStringLiteral("Consulta de crédito"),
                                      QStringLiteral("A consulta foi feita (protocolo ") + resultado.protocolo
                                          + QStringLiteral("), mas não foi possível gravar no histórico:\n") + erro);
            });
    }

    const ConsultaCredito::Config config_;
    const Alvo alvo_;
    const ConsultaCredito::Consulta modelo_;
    const Gravar gravar_;
    QNetworkAccessManager *rede_;
    std::shared_ptr<qint64> id_;
    bool consultando_ = false;
    QCheckBox *autorizou_ = nullptr;
    QDateEdit *data_ = nullptr;
    QComboBox *forma_ = nullptr;
    QLineEdit *senha_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *consultar_ = nullptr;
};

} // namespace

// Runs the dialog modally and returns the stored consultation's id, or 0 when it was cancelled,
// failed or could not be stored.
qint64 consultar(QWidget *pai, const ConsultaCredito::Config &config, const Alvo &alvo,
                 const ConsultaCredito::Consulta &modelo, Gravar gravar)
{
    // On the heap: should the parent go away during exec(), it takes the dialog with it, and a
    // dialog on the stack would then be deleted twice.
    QPointer<ConsultaDialog> dialogo = new ConsultaDialog(pai, config, alvo, modelo, std::move(gravar));
    // Taken before exec() so the id can still be read if the dialog is deleted during it.
    const std::shared_ptr<qint64> id = dialogo->id();
    dialogo->exec();
    // Deleting a null guard, when the parent already took the dialog, does nothing.
    delete dialogo.data();
    return *id;
}

} // namespace ConsultaCreditoTelas

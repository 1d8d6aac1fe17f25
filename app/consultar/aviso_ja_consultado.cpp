#include "consultar/aviso_ja_consultado.h"

#include "consultar/abrir_consulta.h"
#include "arquivo/consultas.h"
#include "consultar/ja_consultado.h"

AvisoJaConsultado::AvisoJaConsultado(QWidget *parent)
    : QLabel(parent), hoje_([] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("jaConsultado"));
    setTextFormat(Qt::RichText);
    // One line: a wrapped label gets a form row sized for several.
    hide();
    connect(this, &QLabel::linkActivated, this, &AvisoJaConsultado::abrir);
}

void AvisoJaConsultado::definirHoje(std::function<QDate()> hoje)
{
    hoje_ = std::move(hoje);
}

void AvisoJaConsultado::conferir(const QString &documento, bool valido, const QString &ambiente)
{
    QString aviso;
    // One look-up in the document index, and only once the number is whole and valid.
    if (valido) {
        const Consultas::Anterior anterior =
            Consultas::anteriorDesde(documento, ambiente, JaConsultado::desde(hoje_()));
        aviso = JaConsultado::texto(anterior);
    }
    setText(aviso);
    setVisible(!aviso.isEmpty());
}

void AvisoJaConsultado::abrir(const QString &link)
{
    const qint64 id = JaConsultado::idDoLink(link);
    if (id > 0)
        AbrirConsulta::abrir(parentWidget() ? parentWidget() : this, id, QStringLiteral("Consultar"));
}

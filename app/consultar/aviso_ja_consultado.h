#pragma once

#include <QDate>
#include <QLabel>

#include <functional>

// Under the consult screen's document check: "Já consultado em ..." with a link to the stored report,
// when the valid document typed was consulted in the last 30 days in the current environment.
class AvisoJaConsultado : public QLabel
{
    Q_OBJECT
public:
    explicit AvisoJaConsultado(QWidget *parent = nullptr);

    // The document's characters (no punctuation), whether its check digits agree, and the environment the
    // operator consults in; shows or hides the notice.
    void conferir(const QString &documento, bool valido, const QString &ambiente);

    // Where today's date comes from; the computer's clock unless a test gives another.
    void definirHoje(std::function<QDate()> hoje);

private:
    void abrir(const QString &link);

    std::function<QDate()> hoje_;
};

#pragma once

#include "spc_telas.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The consultation dialog as a test drives it: its widgets found by name, and a run of the real
// modal flow with the test's steps inside it.
namespace Testes {

struct TelaConsulta {
    QWidget *dialogo = nullptr;
    QCheckBox *autorizou = nullptr;
    QDateEdit *data = nullptr;
    QComboBox *forma = nullptr;
    QLineEdit *senha = nullptr;
    QLabel *status = nullptr;
    QLabel *conferir = nullptr;
    QPushButton *consultar = nullptr;
    QPushButton *cancelar = nullptr;

    explicit TelaConsulta(QWidget *d);
    bool completa() const;
    void marcar();
    // Key by key with the text attached, so accented letters arrive as a keyboard sends them.
    void digitar(const QString &texto);
    void clicarConsultar();
    // Closes the dialog if a step went wrong, so a failed test never hangs in exec().
    void fechar();
};

// Runs the dialog, handing its widgets to `passos` once it is up; returns what consultar returned.
qint64 rodarConsulta(const ConsultaCredito::Config &config, const ConsultaCreditoTelas::Alvo &alvo,
                     const ConsultaCredito::Consulta &modelo, ConsultaCreditoTelas::Gravar gravar,
                     const std::function<void(TelaConsulta &)> &passos);

} // namespace Testes

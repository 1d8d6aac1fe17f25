#pragma once

#include <QObject>
#include <QStringList>

// While it lives, notes the title of every dialog that is shown and closes it at once, so a test
// can prove that something opened no dialog (or which one) without hanging on it.
namespace Testes {

class VigiaDialogos : public QObject
{
public:
    VigiaDialogos();
    ~VigiaDialogos() override;

    QStringList titulos() const { return titulos_; }

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
    QStringList titulos_;
};

} // namespace Testes

#pragma once

#include <QStringList>

// Collects every line written to Qt's message log while it lives (and still passes them on),
// so a test can check what reached the log.
namespace Testes {

class MensagensLog
{
public:
    MensagensLog();
    ~MensagensLog();
    MensagensLog(const MensagensLog &) = delete;
    MensagensLog &operator=(const MensagensLog &) = delete;

    QStringList linhas() const;
    // Lines that contain `trecho`.
    QStringList com(const QString &trecho) const;
};

} // namespace Testes

#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Catches QDesktopServices::openUrl for one URL scheme while it lives, so a test can see what
// the program asked the desktop to open without anything being launched.
namespace Testes {

class UrlsAbertas : public QObject
{
    Q_OBJECT
public:
    explicit UrlsAbertas(const QString &esquema = QStringLiteral("file"), QObject *parent = nullptr);
    ~UrlsAbertas() override;

    QList<QUrl> urls() const { return urls_; }
    void limpar() { urls_.clear(); }

public Q_SLOTS:
    void abrir(const QUrl &url);

private:
    QString esquema_;
    QList<QUrl> urls_;
};

} // namespace Testes

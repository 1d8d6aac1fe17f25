#pragma once

#include "versao_nova.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

class QNetworkAccessManager;
class QTimer;

namespace BrivelVersao {

// The quiet status-bar button: hidden until a newer version is announced, then a bold link-like
// text in the status bar's text colour; a click asks whether to update now.
class BotaoVersaoNova : public QPushButton
{
    Q_OBJECT
public:
    // `podeFechar` tries to close the host's main window and says whether it closed; may be empty.
    BotaoVersaoNova(QNetworkAccessManager *rede, const Programa &programa, std::function<bool()> podeFechar,
                    QWidget *parent = nullptr);

    void verificarAgora();
    void perguntarAtualizar();
    // Takes the parent's window-text colour; touches the style sheet only when it changed.
    void ajustarCor();
    bool eventFilter(QObject *objeto, QEvent *evento) override;

    QString versaoAnunciada() const { return versaoNova_; }

protected:
    void changeEvent(QEvent *evento) override;

private:
    void anunciar(const QString &versao, const QString &notas);
    void seguirPai(QWidget *pai);

    Programa programa_;
    VersaoNova *verificador_ = nullptr;
    std::function<bool()> podeFechar_;
    QString versaoNova_;
    QString notas_;
    QString corAplicada_;
    QPointer<QWidget> paiSeguido_;
    bool ajustando_ = false;
    QTimer *primeira_ = nullptr;
    QTimer *periodica_ = nullptr;
};

} // namespace BrivelVersao

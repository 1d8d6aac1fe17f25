/*
 * Factory functions for the common widgets. Each one creates its widget under the given parent,
 * applies only the options that were passed, and returns it; the parent owns the result. botao
 * turns each OpcoesDeBotao flag into one setter call. link builds on botao, and campoDeSenha
 * builds on campo.
 */
#include "kit_tela.h"

#include "largura_botao.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QUrl>

namespace KitTela {

QLabel *rotulo(const QString &texto, QWidget *pai, const QString &nome, Qt::TextFormat formato, bool quebrar)
{
    auto *r = new QLabel(texto, pai);
    if (!nome.isEmpty())
        r->setObjectName(nome);
    r->setTextFormat(formato);
    r->setWordWrap(quebrar);
    return r;
}

QPushButton *botao(const QString &texto, const QString &nome, QWidget *pai, OpcoesDeBotao opcoes,
                   const QString &dica)
{
    auto *b = new QPushButton(texto, pai);
    if (!nome.isEmpty())
        b->setObjectName(nome);
    if (!dica.isEmpty())
        b->setToolTip(dica);
    // LarguraPeloTexto fixes the width by the rule and keeps following font changes; LarguraMinima
    // below only sets a floor.
    if (opcoes.testFlag(LarguraPeloTexto))
        LarguraBotao::aplicar(b);
    if (opcoes.testFlag(LarguraMinima))
        b->setMinimumWidth(LarguraBotao::kMinima);
    if (opcoes.testFlag(Padrao))
        b->setDefault(true);
    if (opcoes.testFlag(ForaDoEnter))
        b->setAutoDefault(false);
    return b;
}

QPushButton *link(const QString &texto, const QString &nome, const QString &endereco, QWidget *pai)
{
    auto *b = botao(texto, nome, pai, LarguraPeloTexto | ForaDoEnter, endereco);
    // The address is captured by value, and the button is the context object, so the connection
    // goes away with the button.
    QObject::connect(b, &QPushButton::clicked, b, [endereco] { QDesktopServices::openUrl(QUrl(endereco)); });
    return b;
}

QLineEdit *campo(const QString &nome, QWidget *pai, int larguraMaxima, const QString &exemplo, int limite)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(nome);
    // Zero or a negative value leaves the field's width limits untouched.
    if (larguraMaxima > 0)
        c->setMaximumWidth(larguraMaxima);
    if (!exemplo.isEmpty())
        c->setPlaceholderText(exemplo);
    if (limite > 0)
        c->setMaxLength(limite);
    return c;
}

QLineEdit *campoDeSenha(const QString &nome, QWidget *pai, int larguraMaxima)
{
    QLineEdit *c = campo(nome, pai, larguraMaxima);
    c->setEchoMode(QLineEdit::Password);
    return c;
}

void aceitarSo(QLineEdit *campo, const QString &padrao)
{
    // The validator is parented to the field, so it is deleted together with the field.
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), campo));
}

} // namespace KitTela

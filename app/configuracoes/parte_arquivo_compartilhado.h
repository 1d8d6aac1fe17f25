#pragma once

#include "compartilhado/arquivo_configuracao.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Arquivo compartilhado", in the settings screen's "Dados" group and of its Alterar/Salvar form: off, or
// the shop's PostgreSQL server (server, port, database, user, password, this counter's name), with
// "Testar a conexão". The password goes to the credential store, never to the settings table.
class ParteArquivoCompartilhado : public QWidget
{
    Q_OBJECT
public:
    explicit ParteArquivoCompartilhado(QWidget *parent = nullptr);

    void carregar();
    // Before anything is stored: false (after telling the user) when something is missing.
    bool conferir();
    void gravar();
    void travar(bool travado);
    void testar();

private:
    // What shows only while the shared archive is switched on, laid out in `campos_`.
    void criarCampos();
    ArquivoConfiguracao::Configuracao configuracaoDosCampos() const;
    QString senhaParaUsar() const;
    void mostrarCampos();
    void mostrarResultado(bool ok, const QString &texto);

    QCheckBox *ligado_ = nullptr;
    QWidget *campos_ = nullptr;
    QLineEdit *servidor_ = nullptr;
    QSpinBox *porta_ = nullptr;
    QLineEdit *banco_ = nullptr;
    QLineEdit *usuario_ = nullptr;
    QLineEdit *senha_ = nullptr;
    QLineEdit *balcao_ = nullptr;
    QPushButton *testar_ = nullptr;
    QLabel *resultado_ = nullptr;
    QLabel *ondeFicaASenha_ = nullptr;
    bool travado_ = true;
};

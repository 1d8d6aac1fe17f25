#pragma once

#include "compartilhado/arquivo_configuracao.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Arquivo compartilhado", in the settings screen's "Dados" group and of its Alterar/Salvar form: off, or
// the shop's PostgreSQL server (server, port, database, user, password, this counter's name), how it is trusted
// (a certificate authority's file, or the server's certificate accepted at "Testar a conexão"), and the
// remembered choice to allow plain text, with its warning while it is on. The password goes to the credential
// store, never to the settings table.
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
    void mostrarResultado(bool ok, const QString &texto, const QString &nota = QString());
    void escolherAutoridade();
    void mostrarConfianca();

    // The certificate accepted for `certificadoDe_` ("server:port"); it goes with the settings only while the
    // fields still name that server.
    QByteArray certificado_;
    QString certificadoDe_;
    QByteArray autoridade_;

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
    QCheckBox *semCriptografia_ = nullptr;
    QLabel *avisoSemCriptografia_ = nullptr;
    QLabel *confianca_ = nullptr;
    QPushButton *escolherAutoridade_ = nullptr;
    QPushButton *tirarAutoridade_ = nullptr;
    bool travado_ = true;
};

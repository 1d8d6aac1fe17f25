#pragma once

#include "cadastro/ativacao.h"

#include <QString>
#include <QStringList>

// What the registration screen and the main window's registration button show and allow.
namespace MeuCadastroRegras {

enum class Situacao { SemCadastro, EmailPendente, Confirmado };

Situacao situacao(bool ativado, bool emailPendente);
// From the stored registration.
Situacao situacaoAtual();

QString textoSituacao(Situacao situacao);
QString estiloSituacao(Situacao situacao);

// The side panel's button: its text and minimum height.
struct BotaoLateral {
    QString texto;
    int altura = 0;
};
BotaoLateral botaoLateral(Situacao situacao);

// The 27 state codes, in the combo box's order (after "(não informar)").
const QStringList &ufs();

struct Botoes {
    bool cadastrar = false;
    QString textoEditar;
    bool editar = false;
    bool cancelar = false;
};
// `mudou`: the form differs from the stored record; `completo`: nothing missing to register.
Botoes botoes(bool ocupado, bool editavel, bool mudou, bool completo, bool aceite);

bool fichaMudou(const Ativacao::Cadastro &ficha, const Ativacao::Cadastro &guardado);

// What it means that the registration's key is kept in the database, on a computer without a credential store,
// and how to get one; shown where the registration completes and on the screen while it lasts.
QString avisoTokenSemCofre();
// The registration's message, with that notice after it when it applies.
QString mensagemDoCadastroFeito(const QString &mensagem, bool tokenForaDoCofre);

// "Confira:" and one line per problem, in key order.
QString textoFaltando(const Ativacao::ErrosDeCampo &falta);
// The summary question before registering (rich text).
QString resumo(const Ativacao::Cadastro &cadastro);

} // namespace MeuCadastroRegras

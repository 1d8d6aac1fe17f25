#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// What the e-mail confirmation dialog makes of each reply of the service, as plain functions.
namespace ConfirmacaoEmail {

inline constexpr int intervaloConsultaMs = 10000;
inline constexpr int fechamentoMs = 2000;

enum class Tom { Verde, Vermelho, Ambar };

// The rounded, tinted box of the status label.
QString estilo(Tom tom);
// The address line; an empty address reads "o seu e-mail".
QString textoEndereco(const QString &mascarado, bool trocaDeConfirmado);
// "Confirmar código" is usable only before the confirmation and with six digits typed.
bool podeConfirmarCodigo(bool confirmado, const QString &codigo);
// A status reply counts as confirmed only without a change of address in progress.
bool confirmadoNoStatus(const QJsonObject &resposta);
// How long "Reenviar o e-mail" stays off after "muitos_reenvios": until `tentarDepoisEm`,
// kept between 5 s and 1 h; 10 min when that does not parse.
int esperaParaReenviar(const QString &tentarDepoisEm, const QDateTime &agora = QDateTime::currentDateTime());

struct Aviso {
    Tom tom = Tom::Ambar;
    QString texto;
};

// Reaction to a reply. `confirmar` runs the confirmation step and nothing else applies.
struct Reacao {
    bool confirmar = false;
    bool trocarEndereco = false;  // put `endereco` into the address line
    QString endereco;
    Aviso aviso;
    bool habilitarReenvio = false; // resend replies: enable "Reenviar o e-mail" now
    bool limparCodigo = false;
    int esperaMs = -1;             // resend replies: enable it again after this long (>= 0)
};

Reacao aoStatus(int status, const QJsonObject &resposta, const QDateTime &agora = QDateTime::currentDateTime());
Reacao aoCodigo(int status, const QJsonObject &resposta);
Reacao aoReenvio(int status, const QJsonObject &resposta, const QDateTime &agora = QDateTime::currentDateTime());

} // namespace ConfirmacaoEmail

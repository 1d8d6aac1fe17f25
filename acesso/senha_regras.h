#pragma once

#include <QJsonObject>
#include <QString>

// What the password reset says and where it goes after each reply of the maker's service.
namespace BrivelAcesso::SenhaRegras {

inline const QString caminhoSolicitar = QStringLiteral("/v1/vantiro/senha/solicitar");
inline const QString caminhoConfirmar = QStringLiteral("/v1/vantiro/senha/confirmar");
inline const QString caminhoConcluir = QStringLiteral("/v1/vantiro/senha/concluir");

// The user's text for a failed call: no answer, the service's own words, the known codes, 404,
// or the caller's default. Reads the host's name and support sentence.
QString mensagemDoServidor(int status, const QJsonObject &resposta, const QString &padrao);

// After a failed code confirmation: true when the code can no longer be used and a new one
// must be asked for (404, 410, 429 "tentativas_esgotadas").
bool confirmacaoVoltaAoPedido(int status, const QJsonObject &resposta);

// Exactly six characters, no placeholder and no blank.
bool codigoCompleto(const QString &codigo);

// The reset pages' notice: the host's own, or the library's wording with the name escaped.
QString aviso();
// The text of the first page.
QString textoDoPedido();
// The text of the code page after a code was sent to `emailMascarado`.
QString textoDoCodigo(const QString &emailMascarado);

// The two messages shown before the dialog opens, when the reset cannot be offered.
QString semRecurso();
QString semAtivacao();

} // namespace BrivelAcesso::SenhaRegras

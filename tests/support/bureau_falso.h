#pragma once

#include "servidor_falso.h"

namespace Testes {

// A fake credit bureau: the fake HTTP server, with the two paths the bureau serves.
class BureauFalso : public ServidorFalso
{
    Q_OBJECT
public:
    static QByteArray caminhoConsulta();   // "/spcconsulta/recurso/consulta/padrao"
    static QByteArray caminhoProdutos();   // "/spc/remoting/ws/consulta/consultaWebService"

    explicit BureauFalso(QObject *parent = nullptr) : ServidorFalso(parent) {}
};

} // namespace Testes

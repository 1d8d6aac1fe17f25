#pragma once

// The product picker of the settings panel; not part of the library's interface.

#include "spc_consulta.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace ConsultaCreditoTelas {

// Called with the code of the chosen product.
using UsarProduto = std::function<void(const QString &codigo)>;

// The modal picker "Produtos liberados para o operador" over `pai`. The "Usar" buttons only ever
// enable when `podeAlterar`; each use calls back and leaves the picker open for the other field.
void escolherProdutos(QWidget *pai, const QList<ConsultaCredito::Produto> &produtos, bool podeAlterar,
                      UsarProduto usarCpf, UsarProduto usarCnpj);

} // namespace ConsultaCreditoTelas

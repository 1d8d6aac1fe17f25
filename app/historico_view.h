#pragma once

#include "spc_consulta.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The archive of consultations: search, sort and reopen without a new query.
class HistoricoView : public QWidget
{
    Q_OBJECT

public:
    explicit HistoricoView(QWidget *parent = nullptr);

    void carregar();
    void abrirSelecionada();

    // The six cells of one row, as the table shows and sorts them.
    static QList<QTableWidgetItem *> celulas(const ConsultaCredito::Consulta &consulta);

protected:
    void changeEvent(QEvent *evento) override;

private:
    void atualizarBotao();

    QLineEdit *m_busca = nullptr;
    QLabel *m_contador = nullptr;
    QTableWidget *m_tabela = nullptr;
    QPushButton *m_abrir = nullptr;
};

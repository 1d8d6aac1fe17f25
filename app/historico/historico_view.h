#pragma once

#include <QWidget>

class HistoricoModelo;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The archive of consultations: search, sort and reopen without a new query. It reads the archive
// the first time it is shown, not before.
class HistoricoView : public QWidget
{
    Q_OBJECT

public:
    explicit HistoricoView(QWidget *parent = nullptr);

    // Reads every consultation from the archive again, for the current search text.
    void carregar();
    // Adds the consultations recorded since the last read (nothing before the first one).
    void acrescentarNovas();
    void abrirSelecionada();

protected:
    void showEvent(QShowEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    void criarTabela();
    void filtrar();
    void atualizarContador();
    void atualizarBotao();

    QLabel *introducao_ = nullptr;
    QLineEdit *busca_ = nullptr;
    QLabel *contador_ = nullptr;
    HistoricoModelo *modelo_ = nullptr;
    QTableView *tabela_ = nullptr;
    QPushButton *abrir_ = nullptr;
};

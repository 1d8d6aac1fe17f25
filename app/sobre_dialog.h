#pragma once

#include <QDialog>

// "Sobre o Tarvela": versions, maker, download page, and the components shipped with their licences.
class SobreDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SobreDialog(QWidget *parent = nullptr);

    // Opens the "licencas" folder beside the program, or says where it was looked for.
    void abrirPastaLicencas();
};

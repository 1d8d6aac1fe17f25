#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class GrupoAcesso;
class ParteArquivoCompartilhado;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ConsultaCreditoTelas {
class Configuracao;
}

// The "Configurações" screen: the bureau operator panel (with buttons of its own), the form of
// the settings kept on this computer (locked until "Alterar"), and where the data lie.
class ConfiguracoesView : public QWidget
{
    Q_OBJECT
public:
    explicit ConfiguracoesView(QWidget *parent = nullptr);

    // Fills the form from storage and locks it.
    void carregar();
    // Stores every part of the form and locks it; stops, unlocked, when a part refuses.
    void salvar();
    void travar(bool travado);
    // The live preview of the chosen look, only while the user is editing.
    void previa();

Q_SIGNALS:
    void aparenciaEscolhida(const QString &tema, int tamanhoLetra);
    void spcMudou();

private:
    // One group of the locked form and its share of loading, saving and locking.
    struct ParteDoFormulario {
        std::function<void()> carregar;
        // Runs for every part before any part stores anything; false stops the save and
        // leaves the form unlocked (a part may ask the user here). Absent counts as true.
        std::function<bool()> conferir;
        std::function<void()> gravar;
        std::function<void(bool travado)> travar;
    };

    // Registers a group's share, in the order the groups are shown.
    void adicionarParte(const ParteDoFormulario &parte);
    // The groups of the page, each made on `pagina` and laid out inside; the form's ones register their part.
    QGroupBox *criarSpc(QWidget *pagina);
    QGroupBox *criarAparencia(QWidget *pagina);
    GrupoAcesso *criarAcesso(QWidget *pagina);
    QGroupBox *criarDados(QWidget *pagina);
    // Where the data lie, following the shared archive's settings.
    void mostrarOndeFicam();
    void cancelar();
    void abrirPastaDosBackups();
    QString temaEscolhido() const;
    int tamanhoEscolhido() const;

    ConsultaCreditoTelas::Configuracao *spc_ = nullptr;
    QComboBox *tema_ = nullptr;
    QLabel *ondeFicam_ = nullptr;
    QComboBox *tamanho_ = nullptr;
    ParteArquivoCompartilhado *arquivo_ = nullptr;
    QPushButton *alterar_ = nullptr;
    QPushButton *cancelar_ = nullptr;
    QPushButton *salvar_ = nullptr;
    QList<ParteDoFormulario> partes_;
    bool carregando_ = false;
    bool travado_ = true;
};

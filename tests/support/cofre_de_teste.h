/*
 * Replaces the credential store's three functions with lambdas over an in-memory hash, and puts
 * back the store in use before it on destruction. Every lambda checks disponivel_ first, so
 * definirDisponivel can take the store away mid-test. guardar also logs the name in gravacoes_,
 * which colocar does not, so a test can set state without it counting as a write.
 */
#pragma once

#include "base/cofre.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A credential store in memory, put in place of the system's while it lives. With `disponivel` false it
// behaves as a computer without any store.
namespace Testes {

class CofreDeTeste
{
public:
    // The store in use is captured before it is replaced.
    explicit CofreDeTeste(bool disponivel = true) : disponivel_(disponivel), anterior_(Cofre::armazemEmUso())
    {
        Cofre::Armazem a;
        // The lambdas capture `this`, so they work only while this object lives.
        a.guardar = [this](const QString &nome, const QString &segredo, QString *erro) {
            if (!disponivel_)
                return semCofre(erro);
            segredos_.insert(nome, segredo);
            gravacoes_ << nome;
            return Cofre::Resultado::Ok;
        };
        a.ler = [this](const QString &nome, QString *segredo, QString *erro) {
            if (!disponivel_)
                return semCofre(erro);
            if (!segredos_.contains(nome))
                return Cofre::Resultado::NaoEncontrado;
            *segredo = segredos_.value(nome);
            return Cofre::Resultado::Ok;
        };
        a.apagar = [this](const QString &nome, QString *erro) {
            if (!disponivel_)
                return semCofre(erro);
            // remove returns the count removed; zero means the name was absent.
            return segredos_.remove(nome) ? Cofre::Resultado::Ok : Cofre::Resultado::NaoEncontrado;
        };
        Cofre::usarArmazem(a);
    }
    // Each instance restores its predecessor, so nested ones must be destroyed in reverse order.
    ~CofreDeTeste() { Cofre::usarArmazem(anterior_); }
    // A copy would share lambdas bound to the original object.
    CofreDeTeste(const CofreDeTeste &) = delete;
    CofreDeTeste &operator=(const CofreDeTeste &) = delete;

    QString segredo(const QString &nome) const { return segredos_.value(nome); }
    bool tem(const QString &nome) const { return segredos_.contains(nome); }
    void colocar(const QString &nome, const QString &segredo) { segredos_.insert(nome, segredo); }
    // The names written, in order.
    QStringList gravacoes() const { return gravacoes_; }
    void definirDisponivel(bool disponivel) { disponivel_ = disponivel; }

private:
    static Cofre::Resultado semCofre(QString *erro)
    {
        if (erro)
            *erro = QStringLiteral("O cofre de senhas do sistema não está disponível neste computador (teste).");
        return Cofre::Resultado::SemCofre;
    }

    bool disponivel_ = true;
    Cofre::Armazem anterior_;
    QHash<QString, QString> segredos_;
    QStringList gravacoes_;
};

} // namespace Testes

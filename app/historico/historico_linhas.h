#pragma once

#include "arquivo/consultas.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The history's rows, kept small: one 32-byte record per consultation and its texts side by side, in UTF-8,
// in a single buffer. Small on purpose: filling fresh memory costs more than reading the rows from the archive.
class LinhasDoHistorico
{
public:
    void limpar();
    // Room for about this many rows, so that nothing is copied while they come in.
    void reservar(qint64 linhas);
    void guardar(const Consultas::Resumo &resumo);
    // Gives back the room left over.
    void encolher();

    int tamanho() const { return int(linhas_.size()); }
    qint64 maiorId() const { return maiorId_; }

    qint64 id(int i) const { return linhas_.at(i).id; }
    bool restricao(int i) const { return linhas_.at(i).restricao; }
    bool producao(int i) const { return linhas_.at(i).producao; }
    QString consultadoEm(int i) const;  // as stored
    QString nome(int i) const;
    QString documento(int i) const;
    QString protocolo(int i) const;
    QByteArrayView nomeDobrado(int i) const;  // as BuscaHistorico folds it
    QByteArrayView documentoUtf8(int i) const;

    // The archive's order: the stored time, then the id; below 0 when row a comes first.
    int compararQuando(int a, int b) const;

private:
    enum Campo { Quando, Nome, Documento, Protocolo, NomeDobrado, kCampos };
    struct Linha {
        qint64 id = 0;
        qint64 quando = -1;             // the stored time yyyyMMddHHmmss as a number; -1: kept as text
        quint32 inicio = 0;             // where the row's texts start in textos_, in the order of Campo
        quint16 tamanho[kCampos] = {};  // their sizes in bytes
        bool restricao = false;
        bool producao = false;
    };

    QByteArrayView campo(int i, Campo qual) const;
    QByteArray quandoEmBytes(int i) const;

    QByteArray textos_;  // written up to usado_; the rest is room not yet touched
    qsizetype usado_ = 0;
    QList<Linha> linhas_;
    qint64 maiorId_ = 0;
};

#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Sending the waiting consultations to the server: in batches, each batch one transaction on the server,
// marked sent here only once the server confirmed it. A batch sent again (the program stopped between the
// two steps) finds its keys taken and changes nothing, so every consultation arrives exactly once.
namespace EnvioArquivo {

struct Resultado {
    int enviadas = 0;
    bool ok = true;
    bool doServidor = false;  // the failure came from the server (else from this computer's file)
    QString erro;             // the database's text of the failure
};

// At most `maximo` consultations (every one with a negative number), the oldest first.
Resultado enviar(QSqlDatabase servidor, int maximo);

// The size of a batch (200 unless changed).
void definirLote(int consultas);

// Places in a batch where a test may stop the program, to see that nothing is lost nor doubled.
enum class Ponto { AntesDeConfirmar, DepoisDeConfirmar };
void aoPassar(const std::function<void(Ponto ponto, int lote)> &f);

} // namespace EnvioArquivo

#pragma once

#include <QObject>
#include <QStringList>

class QLabel;
class QTimer;
class QWidget;

// Keeps the shared archive going while the main window is open: enters the server when it answers (without
// ever waiting for a server that is away), sends what waits in small parts, brings other counters' new
// consultations to the history, offers to send this computer's older ones, and shows the situation in a
// quiet line of the status bar.
class SincroniaArquivo : public QObject
{
    Q_OBJECT
public:
    // `janela` parents the line and the questions.
    explicit SincroniaArquivo(QWidget *janela);

    QLabel *rotulo() const { return rotulo_; }
    // One round now (the timer's object name is "tentativasArquivo", every 30 s).
    void tentar();

private:
    void conectado();
    // The server's certificate waits for the user's yes (first connection, or a changed one).
    void perguntarPeloCertificado();
    void enviarUmaParte();
    void atualizarRotulo();

    QWidget *janela_ = nullptr;
    QLabel *rotulo_ = nullptr;
    QTimer *tentativas_ = nullptr;
    bool sondando_ = false;
    bool ofertaFeita_ = false;
    bool enviando_ = false;
    QStringList perguntados_;
};

#pragma once

#include <QByteArray>
#include <QString>

// The local login: one login name and a salted PBKDF2-SHA256 hash of its password in the
// settings store, the inactivity lock's two settings, and the access library's wiring.
namespace AuthSistema {

inline constexpr int iteracoes = 210000;
inline constexpr int bytesDoSal = 16;
inline constexpr int bytesDaChave = 32;

bool loginLigado();
QString loginAtual();
// Creates or replaces the login and password; the error text is set only on failure.
bool definirCredenciais(const QString &login, const QString &senha, QString *erro = nullptr);
bool verificarCredenciais(const QString &login, const QString &senha, QString *erro = nullptr);
void desligar();

bool bloqueioLigado();
int bloqueioMinutos();
void salvarBloqueio(bool ligado, int minutos);

// Hands the access library this program's description; once, at start-up.
void configurarModuloAcesso();

// "pbkdf2-sha256$<iterações>$<sal>$<chave>", salt and key in Base64 with padding.
QString montarHash(int iteracoes, const QByteArray &sal, const QByteArray &chave);
// A stored hash read back. Counts above maximoIteracoes are refused: a damaged or tampered value
// must not keep the login busy for hours.
inline constexpr int maximoIteracoes = 10 * iteracoes;
struct HashGuardado {
    int iteracoes = 0;
    QByteArray sal;
    QByteArray chave;
};
// False unless `texto` is "pbkdf2-sha256$<n>$<sal>$<chave>" with 1 <= n <= maximoIteracoes and a
// key of bytesDaChave bytes.
bool lerHash(const QString &texto, HashGuardado *hash);
// Same length and every byte equal, in a time that does not depend on where they differ.
bool iguaisEmTempoConstante(const QByteArray &a, const QByteArray &b);
// The minutes clamped to 1..120.
int limitarMinutos(int minutos);

} // namespace AuthSistema

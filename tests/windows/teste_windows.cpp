// The program's Windows-only code run for real: cross-built with MinGW-w64 and run under Wine by
// scripts/windows-teste.sh (or on Windows itself). No Qt: the cores it checks are plain C++.
//   teste_windows CASOS AJUDANTE
// CASOS is the file casos_windows wrote on Linux; AJUDANTE the helper child (ajudante.cpp).
// The current folder is the scratch folder; the checks leave their files in it.
#include "verificacao.h"

#include "base/troca_arquivo_windows.h"
#include "console_propria.h"
#include "linha_de_comando_windows.h"
#include "login/derivacao_chave_windows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// These assertions pin the constants in console_propria.h to the Windows headers' values, so a
// mismatch stops the build instead of starting a child with the wrong creation flags.
static_assert(BrivelVersao::ConsolePropria::semJanela == CREATE_NO_WINDOW, "CREATE_NO_WINDOW");
static_assert(BrivelVersao::ConsolePropria::consoleNova == CREATE_NEW_CONSOLE, "CREATE_NEW_CONSOLE");

namespace {

using Bytes = std::vector<unsigned char>;

// Converts UTF-16 to UTF-8 in two passes: the first call only measures the output, the second
// fills a string of that size. An empty input returns before the calls, because the API is not
// given a zero length.
std::string estreito(const std::wstring &texto)
{
    if (texto.empty())
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, texto.data(), int(texto.size()), nullptr, 0, nullptr, nullptr);
    std::string saida(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, texto.data(), int(texto.size()), &saida[0], n, nullptr, nullptr);
    return saida;
}

// The reverse conversion, also measured first; MB_ERR_INVALID_CHARS makes invalid UTF-8 fail, and
// the result is then an empty string.
std::wstring largo(const std::string &utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring saida(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), &saida[0], n);
    return saida;
}

// Lower-case hex with two digits per byte, e.g. {0x0a, 0xff} becomes "0aff"; this matches the
// expected strings and what deHex accepts.
std::string hex(const Bytes &bytes)
{
    static const char digitos[] = "0123456789abcdef";
    std::string saida;
    for (const unsigned char b : bytes) {
        saida += digitos[b >> 4];
        saida += digitos[b & 15];
    }
    return saida;
}

Bytes bytesDe(const std::string &texto)
{
    return Bytes(texto.begin(), texto.end());
}

// Only digits and lower-case a to f are accepted; "A" gives -1, just like any other character.
int digito(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// "-" stands for no bytes; anything that is not lower-case hex gives a marker that matches nothing.
Bytes deHex(const std::string &texto)
{
    Bytes saida;
    if (texto == "-")
        return saida;
    // The loop steps through pairs: "0aff" gives 0x0a, then 0xff.
    for (std::size_t i = 0; i + 1 < texto.size(); i += 2) {
        const int alto = digito(texto[i]);
        const int baixo = digito(texto[i + 1]);
        if (alto < 0 || baixo < 0 || texto.size() % 2 != 0)
            return bytesDe("(hex invalido)");
        saida.push_back((unsigned char)(alto * 16 + baixo));
    }
    return saida;
}

// Brackets make blanks and empty items visible in failure messages, e.g. {"a b", ""} is shown as
// "[a b][]".
std::string juntar(const std::vector<std::wstring> &lista)
{
    std::string saida;
    for (const std::wstring &item : lista)
        saida += "[" + estreito(item) + "]";
    return saida;
}

// --- files -----------------------------------------------------------------------------------------

std::wstring pastaNova(const std::wstring &nome)
{
    // The folder is created under the current directory, which is the scratch folder; a failure
    // because it already exists is ignored, so a rerun reuses it.
    wchar_t atual[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, atual);
    const std::wstring pasta = std::wstring(atual) + L"\\" + nome;
    CreateDirectoryW(pasta.c_str(), nullptr);
    return pasta;
}

// Creates or truncates the file and reports true only when every byte was written.
bool gravar(const std::wstring &caminho, const std::string &dados)
{
    const HANDLE h = CreateFileW(caminho.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD escritos = 0;
    const bool ok = WriteFile(h, dados.data(), DWORD(dados.size()), &escritos, nullptr) && escritos == dados.size();
    CloseHandle(h);
    return ok;
}

std::string ler(const std::wstring &caminho)
{
    // The open allows every kind of sharing, so it can read a file that another test is still
    // holding open.
    const HANDLE h = CreateFileW(caminho.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file gives a marker that no expected content equals, instead of a failure the
    // caller would need to check.
    if (h == INVALID_HANDLE_VALUE)
        return "(ausente)";
    std::string saida;
    char bloco[4096];
    DWORD lidos = 0;
    // The loop ends on end of file (zero bytes read) or on a read error.
    while (ReadFile(h, bloco, sizeof bloco, &lidos, nullptr) && lidos > 0)
        saida.append(bloco, lidos);
    CloseHandle(h);
    return saida;
}

// True for files and folders alike.
bool existe(const std::wstring &caminho)
{
    return GetFileAttributesW(caminho.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Returns -1 on any non-digit, and also once the value passes 100000 before the next digit, so a
// damaged count cannot make a loop run for ages; an empty string gives 0.
int numero(const std::wstring &texto)
{
    int n = 0;
    for (const wchar_t c : texto) {
        if (c < L'0' || c > L'9' || n > 100000)
            return -1;
        n = n * 10 + int(c - L'0');
    }
    return n;
}

// The names in `pasta`, sorted as the system lists them.
std::vector<std::wstring> nomesEm(const std::wstring &pasta)
{
    std::vector<std::wstring> nomes;
    WIN32_FIND_DATAW dados;
    // Lists everything in the folder; a folder that does not exist gives an empty list.
    const HANDLE busca = FindFirstFileW((pasta + L"\\*").c_str(), &dados);
    if (busca == INVALID_HANDLE_VALUE)
        return nomes;
    do {
        const std::wstring nome = dados.cFileName;
        if (nome != L"." && nome != L"..")
            nomes.push_back(nome);
    } while (FindNextFileW(busca, &dados));
    FindClose(busca);
    return nomes;
}

// --- the helper child ----------------------------------------------------------------------------

struct Relatorio
{
    // iniciou and erro record the CreateProcessW result. codigo keeps 999 whenever no exit code
    // was read: the start failed, or the child was killed after the timeout.
    bool iniciou = false;
    DWORD codigo = 999;
    DWORD erro = 0;
    std::wstring janela;
    std::wstring processos;
    std::vector<std::wstring> argv;  // CommandLineToArgvW
    std::vector<std::wstring> wargv; // the C run-time's
};

// Reinterprets the report as 2-byte wchar_t units, drops an odd trailing byte, and splits on each
// NUL; anything after the last NUL is discarded.
std::vector<std::wstring> camposDe(const std::wstring &arquivo)
{
    const std::string bruto = ler(arquivo);
    std::vector<std::wstring> campos;
    if (bruto == "(ausente)")
        return campos;
    std::wstring texto(bruto.size() / sizeof(wchar_t), L'\0');
    if (!texto.empty())
        std::memcpy(&texto[0], bruto.data(), texto.size() * sizeof(wchar_t));
    std::size_t inicio = 0;
    for (std::size_t fim = texto.find(L'\0'); fim != std::wstring::npos; fim = texto.find(L'\0', inicio)) {
        campos.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return campos;
}

std::wstring depoisDe(const std::wstring &campo, const std::wstring &chave)
{
    // A field with the expected prefix gives what follows it, e.g. "janela=1" gives "1"; any other
    // field comes back whole behind "?", so the failure message shows what arrived instead.
    return campo.compare(0, chave.size(), chave) == 0 ? campo.substr(chave.size()) : L"?" + campo;
}

// Starts `linha` with CreateProcessW as QProcess::startDetached does (no application name, the
// line as given, `flags` as the creation flags), waits for the child and reads its report.
Relatorio rodar(const std::wstring &linha, DWORD flags)
{
    Relatorio r;
    wchar_t arquivo[MAX_PATH];
    // The report path is made absolute, so the child finds it whatever its own current directory
    // is.
    GetFullPathNameW(L"relatorio-do-ajudante.bin", MAX_PATH, arquivo, nullptr);
    // Deleting the previous report keeps a child that writes nothing from being judged by the last
    // run's file.
    DeleteFileW(arquivo);
    // The child inherits this variable, because CreateProcessW is given no environment block of
    // its own.
    SetEnvironmentVariableW(L"TARVELA_RELATORIO", arquivo);
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION processo{};
    // CreateProcessW may write into the command line, so it gets a modifiable, NUL-terminated
    // copy.
    std::vector<wchar_t> texto(linha.begin(), linha.end());
    texto.push_back(L'\0');
    if (!CreateProcessW(nullptr, texto.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &inicio, &processo)) {
        r.erro = GetLastError();
        return r;
    }
    r.iniciou = true;
    // Waits up to 60 s; on timeout the child is ended with exit code 998, which is never read
    // back, so codigo stays 999.
    if (WaitForSingleObject(processo.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(processo.hProcess, &r.codigo);
    else
        TerminateProcess(processo.hProcess, 998);
    CloseHandle(processo.hThread);
    CloseHandle(processo.hProcess);

    // The report is read only after the child has ended, so its file is complete and closed.
    const std::vector<std::wstring> campos = camposDe(arquivo);
    std::size_t i = 0;
    // Once the fields run out, every further read gives "(fim)", so a short report shows up as
    // "?(fim)" or as extra argument entries instead of reading past the end.
    auto proximo = [&]() { return i < campos.size() ? campos[i++] : std::wstring(L"(fim)"); };
    r.janela = depoisDe(proximo(), L"janela=");
    r.processos = depoisDe(proximo(), L"processos=");
    // A malformed count gives -1, so the loop adds nothing and the later list comparison fails
    // visibly.
    const int argc = numero(depoisDe(proximo(), L"argc="));
    for (int k = 0; k < argc; ++k)
        r.argv.push_back(proximo());
    const int wargc = numero(depoisDe(proximo(), L"wargc="));
    for (int k = 0; k < wargc; ++k)
        r.wargv.push_back(proximo());
    return r;
}

// The program as QProcess puts it first on the line: in quotes when it holds a blank.
std::wstring programaNaLinha(std::wstring programa)
{
    // Quotes are added only when there is a blank and neither end is already a quote.
    if (programa.find(L' ') != std::wstring::npos && programa.front() != L'"' && programa.back() != L'"')
        programa = L"\"" + programa + L"\"";
    return programa;
}

// --- the cases file ------------------------------------------------------------------------------

struct CasoPbkdf2
{
    std::string nome;
    Bytes senha, sal, chave;
    unsigned long long iteracoes = 0;
    unsigned long tamanho = 0;
};

struct CasoArgumentos
{
    std::string nome;
    std::vector<std::wstring> argumentos;
};

// Lines with any other first word are skipped, and a field that fails to parse keeps its default
// value. The function returns false only when the file cannot be opened.
bool lerCasos(const std::string &caminho, std::vector<CasoPbkdf2> *pbkdf2, std::vector<CasoArgumentos> *listas)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo)
        return false;
    std::string linha;
    while (std::getline(arquivo, linha)) {
        std::istringstream campos(linha);
        std::string tipo;
        campos >> tipo;
        if (tipo == "pbkdf2") {
            CasoPbkdf2 c;
            std::string senha, sal, chave;
            campos >> c.nome >> senha >> sal >> c.iteracoes >> c.tamanho >> chave;
            c.senha = deHex(senha);
            c.sal = deHex(sal);
            c.chave = deHex(chave);
            pbkdf2->push_back(c);
        } else if (tipo == "argumentos") {
            CasoArgumentos c;
            campos >> c.nome;
            std::string valor;
            while (campos >> valor) {
                const Bytes b = deHex(valor);
                // Each argument goes from hex to bytes, and then from UTF-8 to UTF-16 for the
                // Windows side.
                c.argumentos.push_back(largo(std::string(b.begin(), b.end())));
            }
            listas->push_back(c);
        }
    }
    return true;
}

// --- the checks ----------------------------------------------------------------------------------

// The derivation into a buffer with guard bytes after the key: a wrong size shows as a changed guard.
Bytes derivar(const Bytes &senha, const Bytes &sal, unsigned long long iteracoes, unsigned long tamanho, bool *ok)
{
    // Like QByteArray::constData(), never a null pointer, even for no bytes.
    static const unsigned char vazio = 0;
    // The buffer holds the key plus 16 guard bytes set to 0xa5; for a 32-byte key, that is 48
    // bytes.
    Bytes saida(tamanho + 16, 0xa5);
    *ok = DerivacaoChaveWindows::pbkdf2Sha256(senha.empty() ? &vazio : senha.data(), (unsigned long)(senha.size()),
                                              sal.empty() ? &vazio : sal.data(), (unsigned long)(sal.size()), iteracoes,
                                              saida.data(), tamanho);
    // Any guard byte that changed means the derivation wrote past tamanho, so the call counts as
    // failed even if it reported success.
    for (std::size_t i = tamanho; i < saida.size(); ++i)
        if (saida[i] != 0xa5)
            *ok = false;
    // The guards are dropped, so the caller sees only the key.
    saida.resize(tamanho);
    return saida;
}

// The vectors cover one to 80000 iterations, keys of 16 to 64 bytes (more than one SHA-256 block),
// and inputs with NUL bytes, which std::string keeps only because their lengths are given
// explicitly.
void pbkdf2VetoresPublicados()
{
    struct Vetor
    {
        const char *nome;
        std::string senha, sal;
        unsigned long long iteracoes;
        const char *esperada;
    };
    // RFC 7914, section 11, and the PBKDF2-HMAC-SHA256 vectors published alongside RFC 6070's.
    const Vetor vetores[] = {
        {"passwd/salt/1", "passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password/NaCl/80000", "Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
        {"password/salt/1", "password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password/salt/2", "password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password/salt/4096", "password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword/4096/40", "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {"pass\\0word/sa\\0lt/4096/16", std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
         "89b69d0516f829893c696226650a8687"},
    };
    for (const Vetor &v : vetores) {
        Verificacao::caso(std::string("pbkdf2VetoresPublicados(") + v.nome + ")");
        const Bytes esperada = deHex(v.esperada);
        bool ok = false;
        // The length requested is the expected key's length, e.g. 64 hex digits ask for 32 bytes.
        const Bytes chave = derivar(bytesDe(v.senha), bytesDe(v.sal), v.iteracoes, (unsigned long)esperada.size(), &ok);
        VERIFICAR(ok);
        VERIFICAR_VISTO(hex(chave) == v.esperada, hex(chave));
    }
}

void pbkdf2ComoOpenSslNoLinux(const std::vector<CasoPbkdf2> &casos)
{
    Verificacao::caso("pbkdf2ComoOpenSslNoLinux(casos)");
    // At least two cases are required, so an empty or truncated cases file cannot pass by checking
    // nothing; casos_windows writes three.
    VERIFICAR_VISTO(casos.size() >= 2, std::to_string(casos.size()));
    for (const CasoPbkdf2 &c : casos) {
        Verificacao::caso("pbkdf2ComoOpenSslNoLinux(" + c.nome + ")");
        // The file must carry 210000 iterations and a 32-byte key, so a change to the login's
        // parameters on the Linux side fails here until this check is updated to match.
        VERIFICAR(c.iteracoes == 210000 && c.tamanho == 32 && c.chave.size() == 32);
        bool ok = false;
        const Bytes chave = derivar(c.senha, c.sal, c.iteracoes, c.tamanho, &ok);
        VERIFICAR(ok);
        VERIFICAR_VISTO(chave == c.chave, hex(chave) + " em vez de " + hex(c.chave));
    }
}

// Covers replacing an existing file, creating the destination when none exists, and names with
// accents and blanks.
void trocaSubstitui()
{
    const struct
    {
        const char *nome;
        const wchar_t *pasta;
        const wchar_t *novo;
        const wchar_t *destino;
        bool haviaDestino;
    } casos[] = {
        {"sobre um arquivo", L"troca-sobre", L"novo.tmp", L"banco.db", true},
        {"sem arquivo no lugar", L"troca-sem-destino", L"novo.tmp", L"banco.db", false},
        {"acentos e espacos", L"Área de Trabalho ç", L".cópia nova.tmp", L"Relatório de março — db.db", true},
    };
    for (const auto &c : casos) {
        Verificacao::caso(std::string("trocaSubstitui(") + c.nome + ")");
        const std::wstring pasta = pastaNova(c.pasta);
        const std::wstring novo = pasta + L"\\" + c.novo;
        const std::wstring destino = pasta + L"\\" + c.destino;
        VERIFICAR(gravar(novo, "novo conteúdo"));
        if (c.haviaDestino)
            VERIFICAR(gravar(destino, "antigo"));
        // descarregar runs on the new file before substituir, the same order in which the two are
        // used together.
        VERIFICAR(TrocaArquivoWindows::descarregar(novo));
        const bool trocou = TrocaArquivoWindows::substituir(novo, destino);
        VERIFICAR_VISTO(trocou, std::to_string(GetLastError()));
        VERIFICAR_VISTO(ler(destino) == "novo conteúdo", ler(destino));
        VERIFICAR(!existe(novo));
        // Nothing else left behind: no temporary of the system's either.
        const std::vector<std::wstring> nomes = nomesEm(pasta);
        // After the replace, the folder must hold exactly the destination's name.
        VERIFICAR_VISTO(nomes == std::vector<std::wstring>{c.destino}, juntar(nomes));
    }
}

void trocaSobreArquivoAbertoSemPartilhaDeApagar()
{
    Verificacao::caso("trocaSobreArquivoAbertoSemPartilhaDeApagar");
    const std::wstring pasta = pastaNova(L"troca-aberto");
    const std::wstring novo = pasta + L"\\novo.tmp";
    const std::wstring destino = pasta + L"\\banco.db";
    VERIFICAR(gravar(novo, "novo"));
    VERIFICAR(gravar(destino, "antigo"));
    // Another program (an antivirus, a backup) reading the old file without FILE_SHARE_DELETE.
    const HANDLE aberto = CreateFileW(destino.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    VERIFICAR(aberto != INVALID_HANDLE_VALUE);
    // Clearing the error first means the code read afterwards comes from substituir alone.
    SetLastError(0);
    const bool trocou = TrocaArquivoWindows::substituir(novo, destino);
    const DWORD erro = GetLastError();
    VERIFICAR(!trocou);
    // Either of these denial codes is accepted, and both files must still hold their old contents.
    VERIFICAR_VISTO(erro == ERROR_ACCESS_DENIED || erro == ERROR_SHARING_VIOLATION, std::to_string(erro));
    VERIFICAR_VISTO(ler(destino) == "antigo", ler(destino));
    VERIFICAR_VISTO(ler(novo) == "novo", ler(novo));
    CloseHandle(aberto);
    // Once the other program lets go, the same replace goes through.
    VERIFICAR(TrocaArquivoWindows::substituir(novo, destino));
    VERIFICAR_VISTO(ler(destino) == "novo", ler(destino));
}

void trocaSemONovo()
{
    Verificacao::caso("trocaSemONovo");
    const std::wstring pasta = pastaNova(L"troca-sem-novo");
    const std::wstring destino = pasta + L"\\banco.db";
    VERIFICAR(gravar(destino, "antigo"));
    // A missing source makes substituir return false and leaves the destination untouched.
    VERIFICAR(!TrocaArquivoWindows::substituir(pasta + L"\\nao-existe.tmp", destino));
    VERIFICAR_VISTO(ler(destino) == "antigo", ler(destino));
}

void descarregarArquivoAbertoParaEscrita()
{
    Verificacao::caso("descarregarArquivoAbertoParaEscrita");
    const std::wstring pasta = pastaNova(L"descarregar");
    const std::wstring caminho = pasta + L"\\backup em curso.db";
    // The program still holds its own handle for writing, as a database file being written would be.
    const HANDLE escrita = CreateFileW(caminho.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    VERIFICAR(escrita != INVALID_HANDLE_VALUE);
    const std::string dados(100000, 'x');
    DWORD escritos = 0;
    VERIFICAR(WriteFile(escrita, dados.data(), DWORD(dados.size()), &escritos, nullptr) && escritos == dados.size());
    SetLastError(0);
    // descarregar must succeed while another handle still has the file open for writing, and again
    // after that handle closes; the 100000 bytes must then read back unchanged.
    const bool descarregou = TrocaArquivoWindows::descarregar(caminho);
    VERIFICAR_VISTO(descarregou, std::to_string(GetLastError()));
    CloseHandle(escrita);
    VERIFICAR(TrocaArquivoWindows::descarregar(caminho));
    VERIFICAR(ler(caminho) == dados);
}

void descarregarArquivoAusente()
{
    Verificacao::caso("descarregarArquivoAusente");
    const std::wstring pasta = pastaNova(L"descarregar-ausente");
    SetLastError(0);
    const bool descarregou = TrocaArquivoWindows::descarregar(pasta + L"\\nao-existe.db");
    const DWORD erro = GetLastError();
    VERIFICAR(!descarregou);
    VERIFICAR_VISTO(erro == ERROR_FILE_NOT_FOUND, std::to_string(erro));
    // Flushing a missing file must fail with ERROR_FILE_NOT_FOUND and must not create the file.
    VERIFICAR_VISTO(nomesEm(pasta).empty(), juntar(nomesEm(pasta)));
}

void consoleDoAtualizador(const std::wstring &ajudante)
{
    // QProcess::startDetached's flags: CREATE_NO_WINDOW when the caller has no console (a GUI
    // program such as this one on Windows), always CREATE_UNICODE_ENVIRONMENT.
    const struct
    {
        const char *nome;
        DWORD doQt;
    } casos[] = {
        {"de um programa sem console", CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT},
        {"de um programa com console", CREATE_UNICODE_ENVIRONMENT},
    };
    for (const auto &c : casos) {
        Verificacao::caso(std::string("consoleDoAtualizador(") + c.nome + ")");
        const DWORD flags = BrivelVersao::ConsolePropria::flags(c.doQt);
        // Expected formula: CREATE_NO_WINDOW is cleared, CREATE_NEW_CONSOLE is set and every other
        // bit is kept, so both cases end as CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_CONSOLE.
        VERIFICAR(flags == ((c.doQt & ~DWORD(CREATE_NO_WINDOW)) | CREATE_NEW_CONSOLE));
        // The adjusted flags are used to start the real helper, which reports what console it got.
        const Relatorio r = rodar(programaNaLinha(ajudante), flags);
        VERIFICAR_VISTO(r.iniciou && r.codigo == 0, std::to_string(r.erro) + "/" + std::to_string(r.codigo));
        // A console window of its own, which no other process shares.
        VERIFICAR_VISTO(r.janela == L"1", estreito(r.janela));
        VERIFICAR_VISTO(r.processos == L"1", estreito(r.processos));
    }
    // Without the change the child gets no window: the check above can tell the two apart here.
    Verificacao::caso("consoleDoAtualizador(controle: as flags do Qt sem mudar)");
    // The same start with Qt's flags left unchanged must give "janela=0", which shows the check
    // can tell the two outcomes apart.
    const Relatorio r = rodar(programaNaLinha(ajudante), CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT);
    VERIFICAR(r.iniciou && r.codigo == 0);
    VERIFICAR_VISTO(r.janela == L"0", estreito(r.janela));
}

void linhaDeComando(const std::wstring &ajudante, const std::vector<CasoArgumentos> &doLinux)
{
    std::vector<CasoArgumentos> casos = doLinux;
    // The rule's own corners, beyond what a folder name can hold.
    casos.push_back({"vazio", {L""}});
    casos.push_back({"vazios entre outros", {L"a b", L"", L"c"}});
    casos.push_back({"so barras", {L"\\", L"\\\\"}});
    casos.push_back({"barras no fim com espaco", {L"a b\\", L"c d\\\\", L"e\\"}});
    casos.push_back({"aspas e barras", {L"\\\"", L"a\\\\\"b c", L"\"\"", L"x\"y z\""}});
    casos.push_back({"tabulacao e espacos", {L"\t", L" ", L"a\t\"b\\\"\tc"}});
    for (const CasoArgumentos &c : casos) {
        Verificacao::caso("linhaDeComando(" + c.nome + ")");
        // LinhaDeComandoWindows::argumentos builds the line, and two blanks separate it from the
        // program; the expected list has no empty entry, so both splitters must read the pair as a
        // single separator.
        const std::wstring linha = programaNaLinha(ajudante) + L"  " + LinhaDeComandoWindows::argumentos(c.argumentos);
        const Relatorio r = rodar(linha, CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT);
        VERIFICAR_VISTO(r.iniciou && r.codigo == 0, std::to_string(r.erro) + "/" + std::to_string(r.codigo));
        // The first expected argument is the helper's full path without quotes, which both
        // splitters must strip.
        std::vector<std::wstring> esperados{ajudante};
        esperados.insert(esperados.end(), c.argumentos.begin(), c.argumentos.end());
        VERIFICAR_VISTO(r.argv == esperados, juntar(r.argv) + " pela linha " + estreito(linha));
        // Both CommandLineToArgvW and the C run-time must recover the original list from the same
        // line.
        VERIFICAR_VISTO(r.wargv == esperados, juntar(r.wargv));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::printf("uso: teste_windows CASOS AJUDANTE\n");
        return 2;
    }
    std::vector<CasoPbkdf2> pbkdf2;
    std::vector<CasoArgumentos> listas;
    Verificacao::caso("lerCasos");
    VERIFICAR_VISTO(lerCasos(argv[1], &pbkdf2, &listas), argv[1]);
    // At least five argument lists are required; casos_windows writes eight.
    VERIFICAR_VISTO(listas.size() >= 5, std::to_string(listas.size()));
    wchar_t ajudante[MAX_PATH];
    // The helper's path is made absolute and must exist before any check starts it.
    VERIFICAR(GetFullPathNameW(largo(argv[2]).c_str(), MAX_PATH, ajudante, nullptr) > 0 && existe(ajudante));

    // The checks run in this fixed order, each opening its own named cases in Verificacao.
    pbkdf2VetoresPublicados();
    pbkdf2ComoOpenSslNoLinux(pbkdf2);
    trocaSubstitui();
    trocaSobreArquivoAbertoSemPartilhaDeApagar();
    trocaSemONovo();
    descarregarArquivoAbertoParaEscrita();
    descarregarArquivoAusente();
    consoleDoAtualizador(ajudante);
    linhaDeComando(ajudante, listas);
    // Verificacao::fim's result becomes the process exit status.
    return Verificacao::fim();
}

// The child the Windows checks start with CreateProcessW: it writes what it sees of its own start
// to the file named by TARVELA_RELATORIO, as wide strings each ended by a NUL:
//   "janela=0|1"   whether it has a console window (GetConsoleWindow)
//   "processos=N"  how many processes share its console (0: none)
//   "argc=N", then the N arguments as CommandLineToArgvW splits the command line,
//   "wargc=N", then the N arguments as the C run-time gives them to wmain.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

void escrever(std::FILE *f, const std::wstring &texto)
{
    std::fwrite(texto.c_str(), sizeof(wchar_t), texto.size() + 1, f);
}

} // namespace

int wmain(int wargc, wchar_t **wargv)
{
    wchar_t caminho[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(L"TARVELA_RELATORIO", caminho, DWORD(sizeof caminho / sizeof caminho[0]));
    if (n == 0 || n >= sizeof caminho / sizeof caminho[0])
        return 2;
    DWORD processos[16];
    const DWORD quantos = GetConsoleProcessList(processos, 16);
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 3;

    std::FILE *f = _wfopen(caminho, L"wb");
    if (!f)
        return 4;
    escrever(f, std::wstring(L"janela=") + (GetConsoleWindow() ? L"1" : L"0"));
    escrever(f, L"processos=" + std::to_wstring(quantos));
    escrever(f, L"argc=" + std::to_wstring(argc));
    for (int i = 0; i < argc; ++i)
        escrever(f, argv[i]);
    escrever(f, L"wargc=" + std::to_wstring(wargc));
    for (int i = 0; i < wargc; ++i)
        escrever(f, wargv[i]);
    const bool ok = std::fclose(f) == 0;
    LocalFree(argv);
    return ok ? 0 : 5;
}

/*
 * Quotes and escapes arguments one by one and joins them with single spaces.
 */
#include "linha_de_comando_windows.h"

namespace LinhaDeComandoWindows {

std::wstring argumento(const std::wstring &texto)
{
    std::wstring saida;
    std::size_t barras = 0;
    for (const wchar_t c : texto) {
        if (c == L'"')
            saida.append(barras + 1, L'\\');
        barras = c == L'\\' ? barras + 1 : 0;
        saida += c;
    }
    if (saida.empty() || saida.find_first_of(L" \t") != std::wstring::npos) {
        // Backslashes before the closing quote would escape it: "foo"\ rather than "foo\".
        std::size_t fim = saida.size();
        while (fim > 0 && saida[fim - 1] == L'\\')
            --fim;
        saida.insert(fim, 1, L'"');
        saida.insert(0, 1, L'"');
    }
    return saida;
}

std::wstring argumentos(const std::vector<std::wstring> &lista)
{
    std::wstring linha;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        if (i > 0)
            linha += L' ';
        linha += argumento(lista[i]);
    }
    return linha;
}

} // namespace LinhaDeComandoWindows

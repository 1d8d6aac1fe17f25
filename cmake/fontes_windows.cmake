# Sources named *_windows.cpp / *_windows.h call the Win32 API directly and build on Windows only
# (elsewhere the cross-built checks of tests/windows compile them with MinGW-w64).
function(tarvela_fontes_da_plataforma lista)
  if(NOT WIN32)
    set(fontes ${${lista}})
    list(FILTER fontes EXCLUDE REGEX "_windows\\.(cpp|h)$")
    set(${lista} ${fontes} PARENT_SCOPE)
  endif()
endfunction()

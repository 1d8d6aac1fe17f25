# Where an installed Tarvela puts its files, and the Linux packages built from that (cpack: .deb
# and .tar.gz). The Windows folder is made by scripts/implantar-windows.ps1 from the same rules.

# Read from the header the program itself shows, so the package never names another version.
file(STRINGS ${PROJECT_SOURCE_DIR}/app/base/enderecos.h TARVELA_LINHA_VERSAO REGEX "versao = QStringLiteral")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" TARVELA_VERSAO "${TARVELA_LINHA_VERSAO}")

# The program's own folder: the licences (and, on Windows, Qt's files) lie beside the executable.
if(WIN32)
  set(TARVELA_PASTA_DO_PROGRAMA .)
else()
  set(TARVELA_PASTA_DO_PROGRAMA lib/tarvela)
endif()

# Packaging takes what was built (scripts/pacote-linux.sh builds the program first); it must not
# rebuild the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS tarvela RUNTIME DESTINATION ${TARVELA_PASTA_DO_PROGRAMA})
if(WIN32)
  # QtKeychain is not part of Qt: its DLL goes beside the program, where windeployqt does not look.
  foreach(alvo Qt6Keychain::Qt6Keychain qt6keychain)
    if(TARGET ${alvo})
      install(FILES $<TARGET_FILE:${alvo}> DESTINATION ${TARVELA_PASTA_DO_PROGRAMA})
      break()
    endif()
  endforeach()
endif()

# The licence texts, where "Ver licenças" looks for them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/licencas DESTINATION ${TARVELA_PASTA_DO_PROGRAMA})

if(UNIX AND NOT APPLE)
  # The package's folder belongs to the system: the data goes to each user's folder.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/dados-na-pasta-do-usuario DESTINATION lib/tarvela)
  # "tarvela" on the PATH; the program still finds its folder through the link.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/pacote)
  file(CREATE_LINK ../lib/tarvela/tarvela ${CMAKE_BINARY_DIR}/pacote/tarvela SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/pacote/tarvela DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/tarvela.desktop DESTINATION share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/app/resources/images/app_icon.png
          DESTINATION share/icons/hicolor/64x64/apps RENAME tarvela.png)

  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_NAME tarvela)
  set(CPACK_PACKAGE_VERSION ${TARVELA_VERSAO})
  set(CPACK_PACKAGE_VENDOR Brivel)
  set(CPACK_PACKAGE_CONTACT "Brivel <suporte@brivel.com.br>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "consulta de crédito de CPF e CNPJ no SPC Brasil")
  set(CPACK_PACKAGE_DESCRIPTION "O Tarvela consulta o CPF ou o CNPJ no SPC Brasil com o operador da CDL\n"
                                "da loja, guarda cada consulta num banco de dados local e imprime o\n"
                                "relatório em PDF. Os dados ficam em ~/.local/share/Brivel/Tarvela, que\n"
                                "só a conta do usuário pode abrir (pastas 0700, arquivos 0600).")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.brivel.com.br")
  # The Qt libraries the program links come from dpkg-shlibdeps; the SQLite and PostgreSQL drivers
  # are plugins, loaded at run time, so they are named here.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
  # Qt's own texts in Portuguese, and colour emoji for the marks the screens show.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-color-emoji")
  include(CPack)
endif()

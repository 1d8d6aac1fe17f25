# The full licence texts of the components the program ships with, kept in licencas/ of the
# repository. "Ver licenças" opens the "licencas" folder beside the running program, so every
# program that shows it gets a copy beside its executable, rebuilt when a text changes.
file(GLOB TARVELA_LICENCAS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/licencas/*.txt)

function(tarvela_licencas_junto alvo pasta)
  set(copias)
  foreach(texto ${TARVELA_LICENCAS})
    get_filename_component(nome ${texto} NAME)
    add_custom_command(OUTPUT ${pasta}/licencas/${nome}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${texto} ${pasta}/licencas/${nome}
      DEPENDS ${texto} VERBATIM)
    list(APPEND copias ${pasta}/licencas/${nome})
  endforeach()
  add_custom_target(${alvo}_licencas ALL DEPENDS ${copias})
  add_dependencies(${alvo} ${alvo}_licencas)
endfunction()

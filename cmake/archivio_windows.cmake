# The Windows archive that `cpack -G ZIP` makes in the windows build:
# crea-scenario-VERSION-windows-x86_64.zip, one folder of that name holding
#
#   crea_scenario.exe      the windowed tool, which writes beside itself
#   scenario.exe           the command for route authors
#   guida/                 the author guide (doc/*.md and the picture)
#   esempi/                the tool's two sources, as `scenario example` writes them
#   LICENSE.txt
#
# Both programs stand alone (static runtime): the folder can go anywhere.
# Included by cmake/installazione.cmake in place of the Debian rules.

set(generati ${CMAKE_CURRENT_BINARY_DIR}/package)

install(TARGETS scenario RUNTIME DESTINATION .)
if(TARGET crea_scenario)
  install(TARGETS crea_scenario RUNTIME DESTINATION .)
endif()
file(GLOB guida CONFIGURE_DEPENDS doc/*.md doc/*.svg doc/*.png)
install(FILES ${guida} DESTINATION guida)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

# The examples are written by the scenario.exe just built, under Wine (the
# emulator of the build); Wine sees the build folder on drive Z:.
set(esempi ${generati}/examples/Corvignasco_Tirlo_linea.txt ${generati}/examples/Corvignasco_Tirlo_2604-.txt)
percorso_windows(esempi_windows ${generati}/examples)
add_custom_command(OUTPUT ${esempi}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generati}/examples
  COMMAND scenario example --force -o ${esempi_windows} > ${generati}/examples.log
  DEPENDS scenario VERBATIM)
add_custom_target(esempi_archivio ALL DEPENDS ${esempi})
install(FILES ${esempi} DESTINATION esempi)

set(CPACK_PACKAGE_NAME crea-scenario)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Gli autori di crea_scenario")
set(CPACK_PACKAGE_FILE_NAME crea-scenario-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)

# `scenario serve`, the live preview of a route in the browser. Only with
# CREA_SCENARIO_SERVE; without it (a Windows build) serve_assente.cpp
# registers a `serve` that says it is missing. Included by the top
# CMakeLists.txt once scenario_comandi exists; serve_modulo() follows once the
# `scenario` executable does, prove_serve() once nucleo_test does.
#
# The executable holds the subcommand's command line and the loader of the
# module (comando_serve.cpp), the build in memory (anteprima.cpp) and the watch
# of the sources (sorveglianza.cpp). The module scenario_serve.so holds what
# uses cpp-httplib: the server (modulo_serve.cpp, server_anteprima.cpp) and
# the page embedded from scenario/serve/pagina/. `scenario serve` opens it with
# dlopen, so that no other start of `scenario` loads cpp-httplib and, through
# it, OpenSSL, brotli and zlib. The module links cpp-httplib only: whatever
# else it uses resolves against the executable, which exports its symbols, so
# the core and its global state (the temporary files removed on a signal) are
# one.

if(CREA_SCENARIO_SERVE)
  find_package(PkgConfig REQUIRED)
  # Debian's cpp-httplib is a shared library whose Cflags must match its build.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

  target_sources(scenario_comandi PRIVATE scenario/serve/comando_serve.cpp scenario/serve/anteprima_editore.cpp)
  # Linked into the executable as objects, whole: nothing in it calls them,
  # only the module does.
  add_library(serve_anteprima OBJECT scenario/serve/anteprima.cpp scenario/serve/sorveglianza.cpp)
  target_link_libraries(serve_anteprima PRIVATE nucleo moto)

  file(GLOB serve_pagina CONFIGURE_DEPENDS scenario/serve/pagina/*)
  list(SORT serve_pagina)
  set(serve_incorporata ${CMAKE_CURRENT_BINARY_DIR}/generati/pagina_incorporata.cpp)
  add_custom_command(OUTPUT ${serve_incorporata}
    COMMAND ${CMAKE_COMMAND} -DUSCITA=${serve_incorporata} "-DFILE=${serve_pagina}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/incorpora_pagina.cmake
    DEPENDS ${serve_pagina} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/incorpora_pagina.cmake VERBATIM)

  add_library(scenario_serve MODULE
    scenario/serve/modulo_serve.cpp scenario/serve/modulo_editore.cpp scenario/serve/server_anteprima.cpp
    scenario/serve/ingresso.cpp
    scenario/serve/testa_richiesta.cpp ${serve_incorporata})
  set_target_properties(scenario_serve PROPERTIES PREFIX "")
  target_include_directories(scenario_serve PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(scenario_serve PRIVATE nlohmann_json::nlohmann_json PkgConfig::HTTPLIB)
else()
  target_sources(scenario_comandi PRIVATE scenario/serve/serve_assente.cpp)
endif()

# The executable's side: it exports its symbols to the module, links the
# objects the module calls, and is built with the module beside it, where
# `scenario serve` looks first (the build tree).
function(serve_modulo)
  if(NOT CREA_SCENARIO_SERVE)
    return()
  endif()
  set_target_properties(scenario PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(scenario PRIVATE serve_anteprima)
  set_target_properties(scenario_serve PROPERTIES LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:scenario>)
  add_dependencies(scenario scenario_serve)
endfunction()

# The tests of serve: those of the suite talk HTTP through cpp-httplib to the
# real `scenario serve`, which loads the module; the browser test drives
# headless Chromium through python3-selenium; lsp_neovim_anteprima drives it
# beside Neovim headless on the preview of `scenario lsp`, alone in the suite
# (a browser and a page whose cursor follows an editor at rest).
function(prove_serve)
  if(NOT CREA_SCENARIO_SERVE)
    return()
  endif()
  target_link_libraries(nucleo_test PRIVATE serve_anteprima PkgConfig::HTTPLIB)
  add_test(NAME serve_browser
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/scenario/serve/prova_browser.py $<TARGET_FILE:scenario>)
  set_tests_properties(serve_browser PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
  add_test(NAME lsp_neovim_anteprima
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scenario/lsp/prova_anteprima_neovim.sh $<TARGET_FILE:scenario>)
  set_tests_properties(lsp_neovim_anteprima PROPERTIES TIMEOUT 360 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
endfunction()

# `scenario serve`, the live preview of a route in the browser. Its sources,
# the page embedded from scenario/serve/pagina/ and cpp-httplib go into the
# `scenario` command only with CREA_SCENARIO_SERVE; without it (a Windows
# build) serve_assente.cpp registers a `serve` that says it is missing.
# Included by the top CMakeLists.txt once scenario_comandi exists.

if(CREA_SCENARIO_SERVE)
  find_package(PkgConfig REQUIRED)
  # Debian's cpp-httplib is a shared library whose Cflags must match its build.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

  file(GLOB serve_sorgenti CONFIGURE_DEPENDS scenario/serve/*.cpp)
  list(FILTER serve_sorgenti EXCLUDE REGEX "(_test|/serve_assente)\\.cpp$")
  file(GLOB serve_pagina CONFIGURE_DEPENDS scenario/serve/pagina/*)
  list(SORT serve_pagina)
  set(serve_incorporata ${CMAKE_CURRENT_BINARY_DIR}/generati/pagina_incorporata.cpp)
  add_custom_command(OUTPUT ${serve_incorporata}
    COMMAND ${CMAKE_COMMAND} -DUSCITA=${serve_incorporata} "-DFILE=${serve_pagina}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/incorpora_pagina.cmake
    DEPENDS ${serve_pagina} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/incorpora_pagina.cmake VERBATIM)

  add_library(scenario_serve OBJECT ${serve_sorgenti} ${serve_incorporata})
  target_link_libraries(scenario_serve PRIVATE nucleo CLI11::CLI11 PkgConfig::HTTPLIB)
  target_link_libraries(scenario_comandi PRIVATE scenario_serve PkgConfig::HTTPLIB)
else()
  target_sources(scenario_comandi PRIVATE scenario/serve/serve_assente.cpp)
endif()

# The tests of serve: those of the suite talk HTTP through cpp-httplib; the
# browser test drives headless Chromium through python3-selenium.
function(prove_serve)
  if(NOT CREA_SCENARIO_SERVE)
    return()
  endif()
  target_link_libraries(nucleo_test PRIVATE PkgConfig::HTTPLIB)
  add_test(NAME serve_browser
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/scenario/serve/prova_browser.py $<TARGET_FILE:scenario>)
  set_tests_properties(serve_browser PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
endfunction()

# What the Windows build (the `windows` preset, cross-compiled with
# cmake/mingw-w64.cmake) takes from elsewhere than a Windows package:
#
# - the two header-only libraries of the build machine, CLI11 and
#   nlohmann-json: only their own folders are put on the include path (through
#   links in the build folder), never the rest of the machine's headers;
# - GoogleTest, built from the source of Debian's `googletest` with the same
#   compiler, without the project's warnings;
# - Wine, which runs the tests: scripts/wine_prova.sh with a Wine prefix of the
#   build folder's own.
# Included by the top CMakeLists.txt before the project's compile options.

set(intestazioni_ospite ${CMAKE_BINARY_DIR}/intestazioni_ospite)
file(MAKE_DIRECTORY ${intestazioni_ospite})
foreach(libreria CLI nlohmann)
  if(NOT EXISTS /usr/include/${libreria})
    message(FATAL_ERROR "manca /usr/include/${libreria}: installare libcli11-dev e nlohmann-json3-dev")
  endif()
  file(CREATE_LINK /usr/include/${libreria} ${intestazioni_ospite}/${libreria} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${intestazioni_ospite})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${intestazioni_ospite})

if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The wide API under its plain names, no min and max macros, and mingw-w64's
# own printf family (C99 formats such as %zu, and the same digits of a double
# as the C library of Linux gives) in place of the old runtime's.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX __USE_MINGW_ANSI_STDIO=1)

# The Wine prefix of this build; scripts/prova_windows.sh creates it and keeps
# one wineserver running for the whole run.
set(CREA_SCENARIO_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix of the tests")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_prova.sh.in ${CMAKE_BINARY_DIR}/wine_prova.sh
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine_prova.sh)

# Paths compiled into the tests are seen from Wine, where the build machine's
# root is drive Z:.
function(percorso_windows variabile percorso)
  set(${variabile} "Z:${percorso}" PARENT_SCOPE)
endfunction()

# Cross-compiling for 64-bit Windows with mingw-w64 (Debian
# g++-mingw-w64-x86-64-posix, the variant whose C++ runtime has std::thread).
# The C and C++ runtimes are linked statically, so each .exe stands alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(prefisso_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${prefisso_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${prefisso_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${prefisso_mingw}-windres)

# Only the cross compiler's own tree is searched for libraries, headers and
# packages; programs run at build time come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${prefisso_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every double operation in SSE2, as x86-64 always does it (no x87 excess
# precision); -ffp-contract=off in the project keeps them unfused.
set(CMAKE_CXX_FLAGS_INIT "-mfpmath=sse -msse2")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

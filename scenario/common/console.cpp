#include "scenario/common/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32

namespace {

UINT pagina_di_prima = 0;
bool sequenze_attive = false;

void ridai_pagina() {
  if (pagina_di_prima != 0) ::SetConsoleOutputCP(pagina_di_prima);
}

std::string utf8(const wchar_t* w) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string t(n > 0 ? static_cast<size_t>(n) : 1, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w, -1, t.data(), n, nullptr, nullptr);
  t.resize(t.size() - 1);
  return t;
}

}  // namespace

void prepara_console() {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  const UINT pagina = ::GetConsoleOutputCP();
  if (pagina != 0 && pagina != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    pagina_di_prima = pagina;
    std::atexit(ridai_pagina);
  }
  // Consoles older than Windows 10 refuse the flag: no colours there.
  const HANDLE errori = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD modo = 0;
  sequenze_attive = false;
  if (errori != INVALID_HANDLE_VALUE && ::GetConsoleMode(errori, &modo))
    sequenze_attive = (modo & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                      ::SetConsoleMode(errori, modo | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::vector<std::string> argomenti_utf8(int argc, char** argv) {
  int n = 0;
  wchar_t** larghi = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (larghi == nullptr) return {argv, argv + argc};
  std::vector<std::string> a;
  for (int k = 0; k < n; ++k) a.push_back(utf8(larghi[k]));
  ::LocalFree(larghi);
  return a;
}

bool errori_su_terminale_a_colori() { return sequenze_attive; }

#else

void prepara_console() {}

std::vector<std::string> argomenti_utf8(int argc, char** argv) { return {argv, argv + argc}; }

bool errori_su_terminale_a_colori() { return isatty(2) != 0; }

#endif

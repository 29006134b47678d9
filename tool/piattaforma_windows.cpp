// The platform layer of tool/piattaforma.h on Windows.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tool/piattaforma.h"

std::filesystem::path cartella_eseguibile() {
  std::wstring nome(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, nome.data(), static_cast<DWORD>(nome.size()));
    if (n == 0) return std::filesystem::current_path();
    if (n < nome.size()) {
      nome.resize(n);
      return std::filesystem::path(nome).parent_path();
    }
    nome.resize(nome.size() * 2);  // a path longer than the buffer is cut, with the buffer full
  }
}

void termina_processo(int stato) {
  std::fflush(nullptr);
  std::exit(stato);
}

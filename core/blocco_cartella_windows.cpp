// The folder lock of core/insieme_file.h on Windows: a mutex of the session
// named after the folder's full path, so no file is left in the folder. The
// path is the one the system resolves (links and junctions followed), in
// lower case, since Windows's names ignore case; a hash of it names the mutex,
// whose name may not hold a backslash nor exceed 260 characters.
#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <string>

#include "core/errori_windows.h"
#include "core/insieme_file.h"

namespace {

std::wstring percorso_risolto(const std::filesystem::path& cartella) {
  const std::wstring w = percorso_api(cartella);
  const HANDLE h = ::CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw guasto_cartella_windows("aprire", cartella, ::GetLastError());
  std::wstring risolto(32768, L'\0');
  const DWORD n = ::GetFinalPathNameByHandleW(h, risolto.data(), static_cast<DWORD>(risolto.size()), 0);
  ::CloseHandle(h);
  if (n == 0 || n >= risolto.size()) return w;
  risolto.resize(n);
  return risolto;
}

std::wstring nome_mutex(std::wstring percorso) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bit
  for (wchar_t& c : percorso) {
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    h = (h ^ static_cast<uint16_t>(c)) * 1099511628211ull;
  }
  static constexpr wchar_t cifre[] = L"0123456789abcdef";
  std::wstring nome = L"Local\\crea_scenario_cartella_";
  for (int k = 60; k >= 0; k -= 4) nome += cifre[(h >> k) & 15];
  return nome;
}

}  // namespace

blocco_cartella::blocco_cartella(const std::filesystem::path& cartella, const std::function<void()>& in_attesa) {
  const DWORD attributi = ::GetFileAttributesW(percorso_api(cartella).c_str());
  if (attributi == INVALID_FILE_ATTRIBUTES) throw guasto_cartella_windows("aprire", cartella, ::GetLastError());
  if (!(attributi & FILE_ATTRIBUTE_DIRECTORY)) throw guasto_cartella("aprire", cartella, ENOTDIR);
  const HANDLE m = ::CreateMutexW(nullptr, FALSE, nome_mutex(percorso_risolto(cartella)).c_str());
  if (m == nullptr) throw guasto_cartella_windows("bloccare", cartella, ::GetLastError());
  DWORD esito = ::WaitForSingleObject(m, 0);
  if (esito == WAIT_TIMEOUT) {
    if (in_attesa) in_attesa();
    esito = ::WaitForSingleObject(m, INFINITE);
  }
  // WAIT_ABANDONED: the run that held it ended without releasing it; what it
  // left in the folder is for ripristina_cartella.
  if (esito != WAIT_OBJECT_0 && esito != WAIT_ABANDONED) {
    const DWORD e = ::GetLastError();
    ::CloseHandle(m);
    throw guasto_cartella_windows("bloccare", cartella, e);
  }
  maniglia_ = reinterpret_cast<std::intptr_t>(m);
}

blocco_cartella::~blocco_cartella() {
  if (maniglia_ == -1) return;
  const HANDLE m = reinterpret_cast<HANDLE>(maniglia_);
  ::ReleaseMutex(m);
  ::CloseHandle(m);
}

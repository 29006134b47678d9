#include "core/cartella_temporanea.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

#include "core/guasti.h"

cartella_temporanea::cartella_temporanea(const std::string& prefisso) {
  std::error_code e;
  const std::filesystem::path sistema = std::filesystem::temp_directory_path(e);
  if (e)
    throw guasto_esecuzione("impossibile creare una cartella temporanea: la cartella temporanea del sistema " +
                            sistema.string() + " non è utilizzabile: " + e.message());
  // make_preferred: a prefix with '/' in it names the same folders on Windows.
  const std::string modello = (sistema / (prefisso + "_XXXXXX")).make_preferred().string();
#ifdef _WIN32
  // No mkdtemp: six characters of our own, until a name is free.
  static std::mt19937_64 caso{std::random_device{}()};
  static constexpr char cifre[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int tentativo = 0; tentativo < 100; ++tentativo) {
    std::string nome = prefisso + "_";
    for (int k = 0; k < 6; ++k) nome += cifre[caso() % 36];
    if (std::filesystem::create_directory(sistema / nome, e)) {
      percorso = (sistema / nome).make_preferred();
      return;
    }
    if (e) break;
  }
  throw guasto_esecuzione("impossibile creare una cartella temporanea " + modello + ": " + e.message());
#else
  std::string nome = modello;  // mkdtemp puts the six characters in place of the Xs
  if (::mkdtemp(nome.data()) == nullptr) {
    const int numero_errno = errno;
    throw guasto_esecuzione("impossibile creare una cartella temporanea " + modello + ": " +
                            std::strerror(numero_errno));
  }
  percorso = nome;
#endif
}

cartella_temporanea::~cartella_temporanea() {
  std::error_code e;
  std::filesystem::remove_all(percorso, e);
}

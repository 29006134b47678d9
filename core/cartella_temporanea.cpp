#include "core/cartella_temporanea.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core/guasti.h"

cartella_temporanea::cartella_temporanea(const std::string& prefisso) {
  std::error_code e;
  const std::filesystem::path sistema = std::filesystem::temp_directory_path(e);
  if (e)
    throw guasto_esecuzione("impossibile creare una cartella temporanea: la cartella temporanea del sistema " +
                            sistema.string() + " non è utilizzabile: " + e.message());
  const std::string modello = (sistema / (prefisso + "_XXXXXX")).string();
  std::string nome = modello;  // mkdtemp puts the six characters in place of the Xs
  if (::mkdtemp(nome.data()) == nullptr) {
    const int numero_errno = errno;
    throw guasto_esecuzione("impossibile creare una cartella temporanea " + modello + ": " +
                            std::strerror(numero_errno));
  }
  percorso = nome;
}

cartella_temporanea::~cartella_temporanea() {
  std::error_code e;
  std::filesystem::remove_all(percorso, e);
}

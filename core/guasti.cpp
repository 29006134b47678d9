#include "core/guasti.h"

#include <cerrno>
#include <cstring>

namespace {

// The system's reason in the tool's language, for the failures a user can
// meet while the tool writes its folder; the system's own words otherwise.
std::string motivo(int numero_errno) {
  switch (numero_errno) {
    case EACCES:
    case EPERM: return "permesso negato";
    case EROFS: return "il disco è in sola lettura";
    case ENOSPC: return "spazio esaurito sul disco";
    case EDQUOT: return "quota del disco superata";
    case EISDIR: return "al suo posto c'è una cartella";
    case ENOENT: return "file o cartella inesistente";
    case ENOTDIR: return "un elemento del percorso non è una cartella";
    case EIO: return "errore di lettura o scrittura del disco";
    default: return std::strerror(numero_errno);
  }
}

}  // namespace

guasto_esecuzione guasto_file(const std::string& operazione, const std::filesystem::path& percorso,
                              int numero_errno) {
  return guasto_esecuzione("impossibile " + operazione + " il file " + percorso.string() + ": " +
                           motivo(numero_errno));
}

void errore(const std::string& a) { throw errore_fatale(a); }

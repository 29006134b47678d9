/*
 * Turns failures into exceptions: guasto_file returns one for its caller to throw, ending in
 * strerror's text, while errore throws directly.
 */
#include "app/guasti.h"

#include <cstring>

guasto_esecuzione guasto_file(const std::string& operazione, const std::filesystem::path& percorso,
                              int numero_errno) {
  return guasto_esecuzione("impossibile " + operazione + " il file " + percorso.string() + ": " +
                           std::strerror(numero_errno));
}

void errore(const std::string& a) { throw errore_fatale(a); }

#include "compaction/fonti.h"

#include <system_error>

#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"

namespace fs = std::filesystem;

namespace {

// A source that cannot be read is a failure of the load (code 25).
std::string leggi_sorgente(const fs::path& p) {
  try {
    return leggi_file(p, limite_sorgente);
  } catch (const guasto_esecuzione& e) {
    throw guasto_dati(e.what());
  }
}

// Deletes a text source that is still there; a folder of that name is not a
// source and stays. A failure to delete is ignored: the handler has nothing
// left to report it with.
void elimina_se_file(const fs::path& p) noexcept {
  std::error_code e;
  if (!fs::is_directory(p, e)) fs::remove(p, e);
}

}  // namespace

fonte_cartella::fonte_cartella(const stato_scenario& s)
    : percorso_linea(percorso_in_cartella(s, nome_descrizione_linea(s))),
      percorso_servizio(percorso_in_cartella(s, nome_descrizione_servizio(s))) {}

// A folder that cannot be looked into fails the load like a source that
// cannot be read.
std::optional<std::string> fonte_cartella::linea() {
  std::error_code e;
  const bool file = fs::is_regular_file(percorso_linea, e);
  if (e && e != std::errc::no_such_file_or_directory)
    throw guasto_dati("impossibile esaminare " + percorso_linea.string() + ": " + e.message());
  if (!file) return std::nullopt;
  return leggi_sorgente(percorso_linea);
}

std::string fonte_cartella::servizio() { return leggi_sorgente(percorso_servizio); }

void fonte_cartella::letta(int32_t sorgente) {
  const fs::path& p = sorgente == sorgente_linea ? percorso_linea : percorso_servizio;
  std::error_code e;
  fs::remove(p, e);
  if (e) throw guasto_dati("impossibile eliminare " + p.string() + ": " + e.message());
}

void fonte_cartella::dopo_guasto() noexcept {
  elimina_se_file(percorso_linea);
  elimina_se_file(percorso_servizio);
}

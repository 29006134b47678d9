#include "compaction/memorizza_dati.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/codici_errore.h"
#include "core/nomi_file.h"
#include "compaction/caricamento.h"
#include "compaction/memorizza_linea.h"
#include "reader/lettore_campi.h"

namespace {

// Deletes a text source that is still there; a folder of that name is not a
// source and stays. A failure to delete is ignored: the handler has nothing
// left to report it with.
void elimina_sorgente(const std::filesystem::path& percorso) noexcept {
  std::error_code e;
  try {
    if (!std::filesystem::is_directory(percorso, e)) std::filesystem::remove(percorso, e);
  } catch (...) {
  }
}

void elimina_sorgenti(const stato_scenario& s) noexcept {
  elimina_sorgente(percorso_in_cartella(s, nome_descrizione_linea(s)));
  elimina_sorgente(percorso_in_cartella(s, nome_descrizione_servizio(s)));
}

// The one handler of every run-time failure of the load: code 25, both text
// sources gone, `posizione_errore` unchanged. A read failure is located at the
// field being read; any other failure of the line half at the record in hand;
// any other failure of the service half where that half left its location.
void guasto_caricamento(stato_scenario& s, const punto_lettura& punto, std::optional<size_t> campo) noexcept {
  elimina_sorgenti(s);
  s.codice_errore = codice::guasto_caricamento;
  if (campo || punto.sorgente == sorgente_linea) {
    s.sorgente_errore = punto.sorgente;
    s.campo_errore = campo.value_or(punto.campo);
  }
}

std::optional<size_t> campo_di(const errore_lettura& e) {
  if (e.inizio_campo == errore_lettura::senza_campo) return std::nullopt;
  return e.inizio_campo;
}

}  // namespace

void memorizza_dati(stato_scenario& s) {
  punto_lettura punto;
  try {
    variabili_caricamento v;
    if (!memorizza_linea(s, v, punto)) return;
    punto.sorgente = sorgente_servizio;
    memorizza_servizio(s, v);
  } catch (const errore_lettura& e) {
    guasto_caricamento(s, punto, campo_di(e));
  } catch (...) {
    guasto_caricamento(s, punto, std::nullopt);
  }
}

// What the two halves of the loader share: the loader variables that live
// through the whole call, the range check of a located record, the keyword
// tests, and the service half's entry point.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/stato_scenario.h"

// Loader variables of one `memorizza_dati` call.
struct variabili_caricamento {
  int32_t cursore_pendenza = 0;   // first cell whose gradient is not yet written
  int32_t pendenza_corrente = 0;  // gradient of the last gradient record, per mille
  int32_t cursore_metri = 2;      // first metre of the alignment not yet computed
  int32_t prossimo_cartello = 80; // record of `voci` that the next text board takes
};

// Sources of a failure, for `stato_scenario::sorgente_errore`.
inline constexpr int32_t sorgente_linea = 1;
inline constexpr int32_t sorgente_servizio = 2;

// The range check of a record at position `p`: true when (p + d) / 50, in
// floating point, exceeds the last cell index P. d is 100, or 800 for a station.
inline bool fuori_percorso(const stato_scenario& s, int32_t p, int32_t d) {
  return (static_cast<double>(p) + d) / 50.0 > static_cast<double>(s.ultima_cella);
}

// The service half of the loader: reads the service description of the
// tool's folder, deletes it, and fills speed limits, adhesion, stations,
// signals, restrictions and abbattimento markers. Run-time failures are
// thrown for `memorizza_dati`'s handler to turn into code 25.
void memorizza_servizio(stato_scenario& s, const variabili_caricamento& v);

// Recording a failure code: the code in `codice_errore`, and an entry of the
// registry beside it that keeps every code with its place, so that what
// happened can be told without running anything again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stato_scenario.h"

// `codice_errore` becomes k; a new entry with the current `posizione_errore`
// and no place in the sources ends the registry.
inline void registra_codice(stato_scenario& s, int32_t k) {
  s.codice_errore = k;
  s.codici_registrati.push_back({k, s.posizione_errore, 0, 0});
}

// The last recorded code is at `campo` of `sorgente` (0 and 0: at no place).
inline void localizza_codice(stato_scenario& s, int32_t sorgente, size_t campo) {
  if (s.codici_registrati.empty()) return;
  s.codici_registrati.back().sorgente = sorgente;
  s.codici_registrati.back().campo = campo;
}

// `posizione_errore` becomes p, and the last recorded code's position with it.
inline void posiziona_codice(stato_scenario& s, int32_t p) {
  s.posizione_errore = p;
  if (!s.codici_registrati.empty()) s.codici_registrati.back().posizione = p;
}

// The code in `codice_errore`, recorded before, ends a later step at the route
// position p: `posizione_errore` becomes p and the registry notes the code
// again, at its old place with the new position.
inline void ferma_con_codice(stato_scenario& s, int32_t p) {
  s.posizione_errore = p;
  codice_registrato r{s.codice_errore, p, 0, 0};
  if (!s.codici_registrati.empty() && s.codici_registrati.back().codice == s.codice_errore) {
    r.sorgente = s.codici_registrati.back().sorgente;
    r.campo = s.codici_registrati.back().campo;
  }
  s.codici_registrati.push_back(r);
}

// The place of the code in `codice_errore`, as its last entry has it.
inline const codice_registrato* ultimo_codice(const stato_scenario& s) {
  return s.codici_registrati.empty() ? nullptr : &s.codici_registrati.back();
}

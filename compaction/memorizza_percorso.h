// The build sequence: the scenario identity, the five documents in their
// order, and the compaction driver that turns the two sources into the three
// binary files.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"

inline constexpr const char* nome_linea_scenario = "Corvignasco_Tirlo";
inline constexpr const char* numero_treno_scenario = "2604";

// Sets `nome_linea` and `numero_treno` to this build's route and train.
void imposta_identita(stato_scenario& s);

// Writes the five documents in their order: dati_linea, dati_treno, dati_note,
// dati_rallentamenti, dati_scheda. A writer that fails throws and no later
// writer runs.
void scrivi_documenti(const stato_scenario& s);

// The compaction driver. Copies `j` into `scrivi_tracciato`, clears
// `codice_errore`, resets the 87 records, then runs the loader, the
// consistency pass, the code step and the three binary writers (the alignment
// file only when `j` is non-zero), whatever failure code the loader records.
// A fatal check throws `errore_fatale` before any binary file is written;
// a run-time failure outside the loader throws `guasto_esecuzione`.
void memorizza_percorso(stato_scenario& s, int32_t j);

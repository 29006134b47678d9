// The line half of the loader: reads the line description of the tool's
// folder, sizes `celle` and `tracciato` from the route length, stores the
// general settings in records 81 to 86 of `voci`, and hands the data records
// to the gradient, alignment, tunnel and board steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stato_scenario.h"
#include "compaction/caricamento.h"

// Where the loader stands, for its failure handler: the source being read and
// the byte offset of the keyword field of the record in hand.
struct punto_lettura {
  int32_t sorgente = sorgente_linea;
  size_t campo = 0;
};

// Returns true when the load goes on with the service description: the line
// description was read to its end, or a record failed the range check (code
// 15, `posizione_errore` its position); the file is then deleted and the
// gradient and alignment completions have run. Returns false when the load is
// abandoned: code 101 when there is no line description (nothing is opened or
// deleted), or 102, 1, 3, 4, 5, 103, 21 or 6 with the file deleted. Every code
// also sets `sorgente_errore` and `campo_errore`. Run-time failures (a read
// failure, a value that does not fit, no room left in a list) are thrown, with
// `punto` on the record in hand. The service description is never touched.
bool memorizza_linea(stato_scenario& s, variabili_caricamento& v, punto_lettura& punto);

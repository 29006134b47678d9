// The line half of the loader: reads the line description, sizes `celle` and
// `tracciato` from the route length, stores the general settings in records 81
// to 86 of `voci`, and hands the data records to the gradient, alignment,
// tunnel and board steps.
#pragma once

#include "compaction/caricamento.h"
#include "core/stato_scenario.h"

// Returns true when the load goes on with the service description: the line
// description was read to its end, or a record failed the range check (code
// 15, `posizione_errore` its position); the source has then been told it was
// read, and the gradient and alignment completions have run. Returns false
// when the load is abandoned: code 101 when there is no line description
// (nothing more is done with it), or 102, 1, 3, 4, 5, 103, 21 or 6 with the
// source told it was read. Every code is recorded with its place. Failures
// that make code 25 (a read failure, a value that does not fit, no room left
// in a list) are thrown as `guasto_dati` with the field at fault, by default
// the keyword field of the record in hand. The service description is never
// touched.
bool memorizza_linea(stato_scenario& s, variabili_caricamento& v, fonte_sorgenti& f);

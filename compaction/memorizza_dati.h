// The loader of the two text sources. Reads the line description and then the
// service description from the tool's folder, deleting each once read, and
// fills `celle`, `voci`, `tracciato` and the tunnel lists. Records a failure
// in `codice_errore` (and `posizione_errore` where the code has a position);
// every run-time failure inside it becomes code 25. Never throws.
#pragma once

#include "core/stato_scenario.h"

void memorizza_dati(stato_scenario& s);

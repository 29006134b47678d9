#include "compaction/codici_gara.h"

// TODO: the code step is still to come.
void memorizza_codici(stato_scenario&) {}

#include "compaction/controllo_coerenza.h"

// TODO: the pass is still to come.
void controllo_coerenza(stato_scenario&) {}

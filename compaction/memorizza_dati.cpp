#include "compaction/memorizza_dati.h"

// TODO: the loader is still to come; it reads nothing yet.
void memorizza_dati(stato_scenario&) {}

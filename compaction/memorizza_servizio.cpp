#include "compaction/caricamento.h"

// TODO: the service half is still to come.
void memorizza_servizio(stato_scenario&, const variabili_caricamento&) {}

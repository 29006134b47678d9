#include "compaction/file_binari.h"

// TODO: the binary writers are still to come.
void scrivi_file_allineamento(const stato_scenario&) {}
void scrivi_file_scenario(const stato_scenario&) {}
void scrivi_file_celle(const stato_scenario&) {}

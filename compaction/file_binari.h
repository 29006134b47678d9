// The three binary files that the simulator loads, each written from the
// scenario state into the tool's folder in one write.
#pragma once

#include "app/stato_scenario.h"

// nome_linea + "_linea.dat", from `tracciato`.
void scrivi_file_allineamento(const stato_scenario& s);
// nome_linea + "_" + numero_treno + ".sim", from `voci`.
void scrivi_file_scenario(const stato_scenario& s);
// nome_linea + "_" + numero_treno + ".dat", from `celle`.
void scrivi_file_celle(const stato_scenario& s);

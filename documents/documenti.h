// The five documents of the build. Each writer fills its line table and writes
// it into the tool's folder under a name formed from the scenario identity:
//
//   dati_linea          nome_linea + "_linea.txt"              line description (a text source)
//   dati_treno          nome_linea + "_" + numero_treno + "-.txt" service description (a text source)
//   dati_note           ... + "_note.txt"                      route notes
//   dati_rallentamenti  ... + "_rallentamenti.txt"             speed restriction order
//   dati_scheda         ... + "_scheda_treno.txt"              timetable sheet
//
// Each throws `guasto_esecuzione` when its file cannot be written.
#pragma once

#include "core/stato_scenario.h"
#include "documents/scrivi_documento.h"

void dati_linea(const stato_scenario& s);
void dati_treno(const stato_scenario& s);
void dati_note(const stato_scenario& s);
void dati_rallentamenti(const stato_scenario& s);
void dati_scheda(const stato_scenario& s);

// The line tables themselves, the sentinel last.
tabella_righe righe_linea();
tabella_righe righe_treno();
tabella_righe righe_note();
tabella_righe righe_rallentamenti();
tabella_righe righe_scheda();

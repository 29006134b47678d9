// The build sequence: the scenario identity, the five documents in their
// order, and the compaction driver that turns the two sources into the three
// binary files. The author's tools build through session/sessione.h, which
// runs `compila` on sources held in memory.
#pragma once

#include <cstdint>
#include <string>

#include "compaction/caricamento.h"
#include "core/stato_scenario.h"

// Sets `nome_linea` and `numero_treno` to this build's route and train.
void imposta_identita(stato_scenario& s);

// Writes the five documents in their order: dati_linea, dati_treno, dati_note,
// dati_rallentamenti, dati_scheda. A writer that fails throws and no later
// writer runs.
void scrivi_documenti(const stato_scenario& s);

// The build without its files: copies `j` into `scrivi_tracciato`, clears
// `codice_errore` and the registry of codes, resets the 87 records, then runs
// the loader on `f`, the consistency pass and the code step, whatever failure
// code the loader records. A fatal check throws `errore_fatale`; a run-time
// failure outside the loader throws `guasto_esecuzione`. The runs of the
// alignment go to `calcolo` when there is one: then the slots of `tracciato`
// hold their values only once it has computed every run it was given.
void compila(stato_scenario& s, fonte_sorgenti& f, int32_t j, calcolo_tracciato* calcolo = nullptr);

// The two halves of `compila`, for a build of several services over one
// line: the line read and its alignment computed once, each service built
// against a copy of what the line half left, byte for byte as `compila`
// builds it alone.
struct meta_linea {
  variabili_caricamento v;  // the loader variables as the line half left them
  bool servizio = false;    // the load goes on with the service description
};

// What `compila` does up to the service description: copies `j`, clears the
// code and the records, runs the line half of the loader. Throws as `compila`.
meta_linea compila_linea(stato_scenario& s, fonte_sorgenti& f, int32_t j, calcolo_tracciato* calcolo = nullptr);

// The rest of `compila` on `s`, the state `compila_linea` left or a train's
// copy of it (`stato_del_treno`): the service half of the loader when the
// line half went on, the consistency pass and the code step. Throws as
// `compila`; reads and writes nothing of `tracciato`.
void compila_servizio(stato_scenario& s, const meta_linea& m, fonte_sorgenti& f);

// A copy of `linea`, the state `compila_linea` left, without its alignment:
// the alignment stays in `linea`, not copied, and serves every train; its
// slots are not touched, so a computation still filling them goes on.
stato_scenario stato_senza_tracciato(stato_scenario& linea);

// The state of the train `numero_treno` from `senza_tracciato` (as
// `stato_senza_tracciato` gives it): its number and its record's text set as
// the line half sets them. Only reads `senza_tracciato`, so that the trains'
// copies can be taken side by side.
stato_scenario stato_del_treno(const stato_scenario& senza_tracciato, const std::string& numero_treno);

// The tool's compaction driver: `compila` on the sources of the tool's folder,
// each deleted once read, then the three binary files as one set
// (`scrivi_file_binari`). A fatal check or a run-time failure throws before
// any binary file is written.
void memorizza_percorso(stato_scenario& s, int32_t j);

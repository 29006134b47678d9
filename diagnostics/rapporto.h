// What `scenario build` tells its author about one build: the warnings of
// both sources, the error for the failure code, a fatal check or a run-time
// failure, the files written and the exit status; shown as compiler-style
// text or as one JSON document.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "session/sessione.h"
#include "diagnostics/diagnostica.h"

struct esame_sorgente;

struct rapporto {
  int stato = 0;       // exit status (session/stato_uscita.h)
  int32_t codice = 0;  // the failure code the build recorded
  // How the sources were saved (errors of their own), the swapped sources,
  // the warnings in file order, then the errors.
  std::vector<diagnostica> diagnostiche;
  std::vector<std::string> scritti;  // paths of the binary files written
  sorgenti testi;
  bool solo_verifica = false;  // scenario check: the build writes nothing
  bool rigoroso = false;       // --strict: a warning fails the run
  size_t avvisi_rigidi = 0;    // --strict: the warnings that failed it, before anything was written
  // A build of several services: each train's report, as a build of its
  // service alone gives it, but for the files written, which are the whole
  // set's, above; the diagnostics above are then the failures of the whole
  // (the line unreadable, the folder, the writing), and `stato` the highest.
  std::string treno;
  std::vector<rapporto> treni;
  // Members that the layers above add to the JSON document (an object).
  nlohmann::json supplemento = nlohmann::json::object();
  // The walk of the service this report was composed from, lent to the
  // `aggiunta_rapporto` of `costruisci_rapporto` while it runs, so that it
  // need not walk the service again; null otherwise.
  const esame_sorgente* esame_servizio = nullptr;
};

// What a caller above adds to the report of a build it asked for, before
// the report is judged (diagnostics: `aggiungi_diagnostiche`, JSON:
// `supplemento`); it may read the build, never change it.
using aggiunta_rapporto = std::function<void(const risultato_costruzione&, rapporto&)>;

// The diagnostics `d` put among those of `p`: after its warnings and notes,
// before its errors.
void aggiungi_diagnostiche(rapporto& p, std::vector<diagnostica> d);

// The report of `x`, built from `r`, its sources named as `r` names them.
// With several services, each train's in `treni`, with the warnings between
// services, as `costruisci_rapporto` composes them (without its `aggiunta`).
rapporto componi_rapporto(const risultato_costruzione& x, const richiesta_costruzione& r);

// The build of `r` and its report, as `scenario build` and `scenario check`
// give them. The report is composed while the files are written (with
// `rigoroso`, before), then the files written are added to it, and a failure
// to write them. With `rigoroso`, a warning in a build that is not
// interrupted fails it: status 1, no file written, `avvisi_rigidi` set. With
// several services, each train is judged so, and one that fails stops the
// whole set. `aggiunta`, when given, runs on each train's composed report
// before that judgement; notes never fail it.
rapporto costruisci_rapporto(const richiesta_costruzione& r, bool rigoroso, const aggiunta_rapporto& aggiunta = {});

// The warnings among the diagnostics.
size_t avvisi(const rapporto& r);
// The errors for how a source was saved (line ends, UTF-8): --strict fails on
// them as on a warning, the status of a build without it is the build's.
size_t errori_salvataggio(const rapporto& r);

// "3 record non saranno nei file: la stazione ROSDINA, ...": what the shown
// warnings say will not reach the files; "" when nothing.
std::string perdite(const rapporto& r);

// Diagnostics, the closing words and the count to `err`, the files written to
// `out`; the diagnostics that follow from how a source was saved (or from the
// swapped sources) only with `tutte`, counted otherwise. The last line says
// what will not reach the files. For several services each train's, then the
// summary table (treno, stato, errori, avvisi).
void stampa_rapporto(std::ostream& out, std::ostream& err, const rapporto& r, bool tutte = false);

// "2 errori, 3 avvisi", and ", 1 nota" when there are notes; "" when there
// is no diagnostic.
std::string conteggio(const rapporto& r);

// One JSON document: stato, codice_errore, file_scritti, diagnostiche, then
// the members of `supplemento`; for several services stato, file_scritti,
// diagnostiche (of the whole) and treni, each with treno, stato,
// codice_errore, diagnostiche and the members of its `supplemento`.
void stampa_json(std::ostream& out, const rapporto& r);

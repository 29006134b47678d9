// One build of an author's two sources by the tool's own compaction driver
// `memorizza_percorso`. The loader reads its sources from the scenario
// folder and deletes them, so the build runs in a fresh private temporary
// folder that holds copies of the two sources under the names the loader
// expects; the binary files are then written into the output folder with
// `scrivi_file_nuovo` and the temporary folder is removed. The author's files
// are only read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compaction/memorizza_percorso.h"
#include "core/stato_scenario.h"

struct richiesta_costruzione {
  std::filesystem::path linea;         // the author's line description
  std::filesystem::path servizio;      // the author's service description
  std::filesystem::path uscita = ".";  // created when missing
  std::string nome_linea = nome_linea_scenario;
  std::string numero_treno = numero_treno_scenario;
  bool con_tracciato = true;  // false: memorizza_percorso(s, 0), no alignment file
};

struct risultato_costruzione {
  stato_scenario s;         // as the build left it
  bool avviata = false;     // the sources were read and the driver started
  std::string testo_linea;  // the sources as read (empty when unreadable)
  std::string testo_servizio;
  std::vector<std::filesystem::path> scritti;  // binary files written into the output folder, in order
  std::optional<std::string> fatale;           // the number a fatal check gave to `errore`
  std::optional<std::string> guasto;           // a run-time failure: an unusable name, source or folder, no cells, ...
  // Codes that a later code overwrote, each as the state of the step that
  // recorded it run alone on the same sources, in the order they arose: the
  // line half of the loader when it recorded a code and the load went on
  // (code 15), and the whole loader when the consistency pass then recorded
  // one of its own (11 to 13). Kept only when the build ended with a code.
  std::vector<stato_scenario> codici_precedenti;
};

// Never throws. A failure before the build (a name that cannot form a file
// name, a source that cannot be read, an output folder that cannot be made,
// an output file that is one of the sources) leaves `guasto` set and nothing
// written; a fatal check leaves `fatale` set and nothing written; a failure
// while writing into the output folder keeps the files written before it.
risultato_costruzione costruisci(const richiesta_costruzione& r);

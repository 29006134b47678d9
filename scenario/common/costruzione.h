// One build of an author's two sources as the tool builds its own: the
// sources are read where they are, compiled in memory, and the binary files
// written straight into the output folder (each to a temporary file beside it,
// renamed into place). The author's files are only read.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/insieme_file.h"
#include "core/nomi_file.h"
#include "core/stato_scenario.h"
#include "scenario/common/calcolo_in_disparte.h"

struct richiesta_costruzione {
  std::filesystem::path linea;         // the author's line description
  std::filesystem::path servizio;      // the author's service description
  std::filesystem::path uscita = ".";  // created when missing
  std::string nome_linea = nome_linea_scenario;
  std::string numero_treno = numero_treno_scenario;
  bool con_tracciato = true;  // false: no alignment, no alignment file
  bool scrivi = true;         // false: the output folder is neither needed, made nor written
};

struct risultato_costruzione {
  stato_scenario s;         // as the build left it
  bool avviata = false;     // the sources were read and the driver started
  std::string testo_linea;  // the sources as read (empty when unreadable)
  std::string testo_servizio;
  std::vector<std::filesystem::path> scritti;  // binary files written into the output folder, in order
  std::optional<std::string> fatale;           // the number a fatal check gave to `errore`
  std::optional<std::string> guasto;           // a run-time failure: an unusable name, source or folder, no cells, ...
  // When the build writes its files and computes the alignment: the output
  // folder, held from before the load, when the alignment file is written
  // into it while the load goes on; and the threads that computed the
  // alignment with the loader's (and wrote the file). Last, so that they end
  // before the slots they filled are given back, and before the folder.
  std::unique_ptr<blocco_cartella> blocco;
  std::unique_ptr<calcolo_in_disparte> calcolo;
};

// Never throws. A failure before the build (a name that cannot form a file
// name, a source that cannot be read, an output folder that cannot be made,
// an output file that is one of the sources) leaves `guasto` set and nothing
// written; a fatal check leaves `fatale` set and nothing written; a failure
// while writing into the output folder keeps the files written before it.
risultato_costruzione costruisci(const richiesta_costruzione& r);

// `costruisci` in two steps, for a caller that judges the build before any
// file is written: `compila_richiesta` does all but the writing (it makes and
// checks the output folder first only when `r.scrivi`, as `costruisci` does);
// `scrivi_costruzione`, when `r.scrivi` and the build has neither `guasto` nor
// `fatale`, makes and checks the output folder (again) and writes the files,
// a failure leaving `guasto` set. Neither throws. With `r.scrivi` the
// alignment is computed by a second thread while the loader goes on, and
// complete when `compila_richiesta` returns.
risultato_costruzione compila_richiesta(const richiesta_costruzione& r);

// The build of `compila_richiesta` on two sources already held in memory
// (an editor's texts): `r.linea` and `r.servizio` only name them, no file is
// read or written. Never throws.
risultato_costruzione compila_testi(std::string testo_linea, std::string testo_servizio,
                                    const richiesta_costruzione& r);
void scrivi_costruzione(risultato_costruzione& x, const richiesta_costruzione& r);

// `scrivi_costruzione` while `intanto` runs on a second thread, so that the
// report is composed while the files are written; it returns when both are
// done (one after the other when the system cannot start a thread), and
// rethrows what `intanto` threw. `intanto` may read `x`, never its folder,
// and change nothing of it. SIGINT and SIGTERM stay with the calling thread,
// which writes and removes its temporary files as the only thread would.
void scrivi_costruzione_mentre(risultato_costruzione& x, const richiesta_costruzione& r,
                               const std::function<void()>& intanto);

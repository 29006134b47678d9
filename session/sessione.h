// One build of an author's two sources, as the tool builds its own: the one
// door through which `scenario build`, `check`, the language server and the
// preview compile. The sources are read where they are (or taken from
// memory), compiled in memory, and, when asked, the binary files written
// straight into the output folder as one set (each to a temporary file
// beside it, renamed into place). The author's files are only read. One line
// may carry several services: the line is then read and its alignment
// computed once, each service built against it as it would be alone, and
// every train's files written with the one alignment file as one set.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/insieme_file.h"
#include "core/nomi_file.h"
#include "core/stato_scenario.h"
#include "format/file_binari.h"
#include "format/ispeziona.h"
#include "session/calcolo_in_disparte.h"

// One service of a build of several over one line (`richiesta_costruzione::treni`).
struct servizio_treno {
  std::filesystem::path servizio;             // the author's service description
  std::optional<std::string> testo_servizio;  // as `richiesta_costruzione::testo_servizio`
  std::string numero_treno;                   // forms the names of the train's files
};

struct richiesta_costruzione {
  std::filesystem::path linea;     // the author's line description
  std::filesystem::path servizio;  // the author's service description
  // When given, the source's bytes (an editor's text): `linea` or `servizio`
  // then only names it, and no file of it is read.
  std::optional<std::string> testo_linea;
  std::optional<std::string> testo_servizio;
  std::filesystem::path uscita = ".";  // created when missing
  std::string nome_linea = nome_linea_scenario;
  std::string numero_treno = numero_treno_scenario;
  bool con_tracciato = true;  // false: no alignment, no alignment file
  bool scrivi = true;         // false: the output folder is neither needed, made nor written
  // Several services over the line, in place of `servizio`, `testo_servizio`
  // and `numero_treno` when not empty (a build of one service keeps those).
  std::vector<servizio_treno> treni;
};

struct tempi_costruzione {
  std::chrono::steady_clock::duration compilazione{};  // reading the sources and compiling them
  std::chrono::steady_clock::duration scrittura{};     // writing the set, when it was written
};

struct risultato_costruzione {
  stato_scenario s;         // as the build left it
  bool avviata = false;     // the sources were read and the driver started
  std::string testo_linea;  // the sources as read (empty when unreadable)
  std::string testo_servizio;
  std::vector<std::filesystem::path> scritti;  // binary files written into the output folder, in order
  std::optional<std::string> fatale;           // the number a fatal check gave to `errore`
  std::optional<std::string> guasto;           // a run-time failure: an unusable name, source or folder, no cells, ...
  tempi_costruzione tempi;
  // When the build writes its files and computes the alignment: the output
  // folder, held from before the load, when the alignment file is written
  // into it while the load goes on; and the threads that computed the
  // alignment with the loader's (and wrote the file). Last, so that they end
  // before the slots they filled are given back, and before the folder.
  std::unique_ptr<blocco_cartella> blocco;
  std::unique_ptr<calcolo_in_disparte> calcolo;
  // A build of several services: this result is the line's (`s` as the line
  // half left it, with the alignment; `guasto` a failure of the whole: the
  // request, the line, the folder, the writing; `scritti` the whole set),
  // and here each train's, in the request's order: its state without the
  // alignment (the line's serves them all), its service text (the line's is
  // above), a fatal check or a run-time failure of its own.
  std::vector<risultato_costruzione> treni;
  // A build of several services that writes: each train's cells file, made
  // as soon as the train is compiled (empty for one that was not; the
  // writer makes what is missing); or, when the output folder is held from
  // before the load, each train's two files written there at once as
  // temporary files (empty paths where they could not be: the writer meets
  // the failure again). Removed when the set is not written.
  std::vector<std::string> celle_treni;
  std::vector<file_pronti_treno> file_treni;
};

// What a caller does between the steps of a build; both optional.
struct fasi_costruzione {
  // Judges the compiled build before any file is written: false writes
  // nothing. With a judge nothing is made or written before it answers: the
  // alignment is computed by the calling thread and the output folder is
  // left alone until then.
  std::function<bool(const risultato_costruzione&)> prima_di_scrivere;
  // Runs once, on a second thread while the files are written (one after the
  // other when the system cannot start a thread), or after the compile when
  // nothing is written. It may read the result, never its folder, and change
  // nothing of it; what it throws is rethrown once the files are written.
  // SIGINT and SIGTERM stay with the calling thread, which writes and removes
  // its temporary files as the only thread would.
  std::function<void(const risultato_costruzione&)> durante_la_scrittura;
};

// Compiles the two sources of `r` and, when `r.scrivi` and the build has
// neither `guasto` nor `fatale` (and the judge agrees), writes the set into
// `r.uscita`. With several services (`r.treni`) the set is written only when
// no train has either and the judge, called once with every train's build,
// agrees: a train that is stopped leaves every file of the folder as it was. Without a judge the alignment is computed
// by a second thread while the loader goes on, and its file is written into the output folder, held from before the
// load, as its metres are computed. Never throws for what the sources or the folder hold (only what
// `durante_la_scrittura` throws comes back). A failure before the build (a
// name that cannot form a file name, a source that cannot be read, an output
// folder that cannot be made, an output file that is one of the sources)
// leaves `guasto` set and nothing written; a fatal check leaves `fatale` set
// and nothing written; a failure while writing leaves `guasto` set, with
// `scritti` and the folder as the set writer (core/insieme_file.h) left them.
risultato_costruzione costruisci(const richiesta_costruzione& r, const fasi_costruzione& f = {});

// A build of two texts held in memory that writes nothing; its sources are
// named `linea` and `servizio` in what it reports.
richiesta_costruzione richiesta_dei_testi(std::string testo_linea, std::string testo_servizio,
                                          bool con_tracciato = true);

// The set of binary files that `x`, built from `r`, would write, as the
// decoders give one: named by `r`'s identity, with no alignment when `r`
// asked for none.
file_scenario insieme_costruito(const risultato_costruzione& x, const richiesta_costruzione& r);

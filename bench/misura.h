// One measured step of the benchmark, run alone in a fresh process so that
// its peak resident set is its own: the build of a scenario, or the baseline
// that writes the same three binary files from bytes already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct misura {
  int64_t tempo_ns = 0;      // wall time of the step (steady clock)
  int64_t cpu_ns = 0;        // processor time of the process during the step, user and system
  size_t picco_heap = 0;     // peak heap bytes in use during the step, above those in use at its start
  int64_t rss_prima_kib = 0; // peak resident set of the process before the step, KiB
  int64_t rss_picco_kib = 0; // peak resident set of the process at the end of the step, KiB
  size_t byte_uscita = 0;    // total size of the three binary files
};

// The case of the embedded scenario; any other case is a generated route of
// that many metres (bench/percorso_generato.h).
inline constexpr int32_t caso_incorporato = 0;

// Writes the two sources of the case into `cartella` (for the embedded case
// with the five documents, as the tool does), then measures
// `memorizza_percorso(s, 1)`: reading the sources back, compiling them and
// writing the three binary files. A build that records a failure code throws
// `guasto_esecuzione`: the figures of a failed build would measure nothing.
misura misura_costruzione(const std::filesystem::path& cartella, int32_t caso);

// Reads the three binary files of the last build in `cartella`, then measures
// writing the same bytes over them with `scrivi_file_nuovo`, in the build's
// order.
misura misura_riscrittura(const std::filesystem::path& cartella);

// A measure as one line of six numbers and back; a line that is not six
// numbers throws `guasto_esecuzione`.
std::string testo_misura(const misura& m);
misura leggi_misura(std::string_view testo);

// Files of one folder replaced together, and the folder held by one run at a
// time.
//
// A set (the three binary files of a scenario) is written so that a reader of
// the folder finds the old set or the new one, never a mix: every file goes
// first into a temporary file beside its target; only when all are complete
// is a small journal written that names each temporary file and its target;
// then the temporary files are renamed over their targets, in order, and the
// journal is removed. A run killed during the renames leaves the journal, and
// the next run in that folder finishes them (`ripristina_cartella`).
//
// No data is forced to the disk (no fsync): after a power cut the folder may
// hold the previous set, as after a compiler's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The journal of a set being replaced, in the folder of the set.
inline constexpr const char* nome_giornale = ".crea_scenario_insieme";

// The folder held by this run, from construction to destruction, with no lock
// file left in it: a lock on the open folder itself (POSIX), or a mutex named
// after the folder's full path (Windows; blocco_cartella_*.cpp). When another run holds it,
// `in_attesa` is called once and the constructor waits for it.
class blocco_cartella {
 public:
  explicit blocco_cartella(const std::filesystem::path& cartella, const std::function<void()>& in_attesa = {});
  ~blocco_cartella();
  blocco_cartella(const blocco_cartella&) = delete;
  blocco_cartella& operator=(const blocco_cartella&) = delete;

 private:
  // The open folder's descriptor (POSIX) or the named mutex's handle (Windows).
  std::intptr_t maniglia_ = -1;
};

// One file of a set: its name in the folder and its bytes, as pieces that
// follow each other; or, when `pronto` names one, a temporary file beside the
// target that already holds them, complete and closed (`file_temporaneo`),
// which the set then takes as its own.
struct file_insieme {
  std::string nome;
  std::vector<std::string_view> pezzi;
  std::filesystem::path pronto = {};
};

// Replaces the files of `insieme` in `cartella` as one set. A failure before
// the first rename removes every temporary file (those given `pronto` too) and
// leaves the old set as it was; it throws `guasto_esecuzione` naming the file and the system's reason.
void scrivi_insieme(const std::filesystem::path& cartella, std::span<const file_insieme> insieme);

// What a killed run left in `cartella`: a set whose journal is still there is
// finished, and temporary files of ours that no journal names are removed.
// Call with the folder held.
void ripristina_cartella(const std::filesystem::path& cartella);

// Whether `cartella` holds the journal of a set whose replacement has not
// finished, and what to tell a reader of such a folder.
bool insieme_in_sospeso(const std::filesystem::path& cartella);
std::string messaggio_insieme_in_sospeso(const std::filesystem::path& cartella);

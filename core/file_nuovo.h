// Writing one output file so that it ends up holding exactly the new content.
//
// The content goes first into a new temporary file beside the target (created
// exclusively, never through a link), which is renamed over the target only
// once it is complete and closed. A failure at any point removes the temporary
// file and leaves an earlier file of the same name as it was, so a good file is
// never replaced by an empty or truncated one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// Whether the file at `percorso` may be replaced: it is missing, or a regular
// file that can be renamed over (not immutable nor append-only; on Windows
// not read-only nor held open by another program). A folder, a FIFO, a
// device, a link or a locked file throws `guasto_esecuzione`.
void controlla_sostituibile(const std::filesystem::path& percorso);

// Writes `contenuto` as the whole file at `percorso` in one write, after
// `controlla_sostituibile`. Throws `guasto_esecuzione` naming the file and the
// system's reason on failure.
void scrivi_file_nuovo(const std::filesystem::path& percorso, std::string_view contenuto);

// The same for a file made of several pieces, one after the other: the file
// holds their concatenation, written in one gathering write (more than one
// only when there are over a thousand pieces).
void scrivi_file_nuovo(const std::filesystem::path& percorso, std::span<const std::string_view> pezzi);

// The first step of the above: the pieces written into a new temporary file
// beside `percorso`, complete and closed, and its path; the caller renames it
// over the target or removes it. A failure removes it and throws.
std::filesystem::path scrivi_temporaneo(const std::filesystem::path& percorso, std::span<const std::string_view> pezzi);

// A temporary file beside its target that is written in parts, at given
// places, before the whole content is known: the alignment file while its
// metres are still being computed. Created and noted as `scrivi_temporaneo`'s
// (removed on SIGINT and SIGTERM); one thread at a time uses it.
class file_temporaneo {
 public:
  // Throws `guasto_esecuzione` naming `destinazione` when it cannot be created.
  explicit file_temporaneo(const std::filesystem::path& destinazione);
  // Closes and removes the file, unless `completa` handed it over.
  ~file_temporaneo();
  file_temporaneo(const file_temporaneo&) = delete;
  file_temporaneo& operator=(const file_temporaneo&) = delete;

  // The pieces, one after the other, from byte `posizione` of the file.
  // Throws `guasto_esecuzione` naming the target and the system's reason.
  void scrivi_a(uint64_t posizione, std::span<const std::string_view> pezzi);
  // The file ends at byte `byte`. Throws as `scrivi_a`.
  void tronca(uint64_t byte);
  // Asks the system to start writing those bytes to the disk now, without
  // waiting for it (Linux), so that the rename over the target does not do it
  // at once for the whole file; elsewhere nothing.
  void avvia_su_disco(uint64_t posizione, uint64_t byte) noexcept;
  // Closes the file and hands its path over, complete, to the caller, who
  // renames it over the target or removes it (`rimuovi_temporaneo`). A failure
  // to close removes it and throws.
  std::filesystem::path completa();

  const std::filesystem::path& destinazione() const { return destinazione_; }

 private:
  std::filesystem::path destinazione_;
  std::filesystem::path percorso_;
  std::intptr_t maniglia_ = -1;  // the descriptor (POSIX) or handle (Windows); -1 once closed
};

// The path that the UTF-8 text `nome` names (a name given on the command
// line): on Windows decoded into UTF-16, where a plain std::string would be
// taken byte by byte; elsewhere the same bytes.
std::filesystem::path percorso_utf8(const std::string& nome);

// Renames the file `da` over `a`, replacing a file there. Throws
// `guasto_esecuzione` naming `a` and the system's reason.
void rinomina_su(const std::filesystem::path& da, const std::filesystem::path& a);

// Removes the temporary file `temporaneo`, ignoring a failure, and forgets it
// (`lascia_temporaneo`).
void rimuovi_temporaneo(const std::filesystem::path& temporaneo) noexcept;

// What is at `percorso`, the last name not followed if it is a link: nothing,
// a regular file, or anything else (a folder, a link, a FIFO, a device; on
// Windows any reparse point). A path that cannot be looked at is the last.
enum class genere_voce { assente, file_regolare, altro };
genere_voce genere_di(const std::filesystem::path& percorso) noexcept;

// Whether `nome` is a name that this program's temporary-file call gives the
// temporary file of the target `bersaglio`: "." + `bersaglio` + "." + six
// ASCII letters or digits, the characters both systems' calls draw from.
bool nome_temporaneo_di(std::string_view nome, std::string_view bersaglio);

// From now on, a temporary file still being written when the process gets
// SIGINT or SIGTERM (on Windows: Ctrl+C, Ctrl+Break or its console closing)
// is removed, and the process then ends as the signal says. Of more than
// `massimo_temporanei_annotati` at once (POSIX), the others are left to the
// next run's clean-up.
void pulisci_temporanei_ai_segnali();
inline constexpr size_t massimo_temporanei_annotati = 520;
// The temporary file at `percorso` is no longer this process's to remove on a
// signal: it is complete and named by a journal, or gone.
void lascia_temporaneo(const std::filesystem::path& percorso) noexcept;

// Reads the whole file at `percorso`, which must be a regular file (a folder,
// a FIFO or a device is refused at once, never waited on) of at most `limite`
// bytes. Throws `guasto_esecuzione` naming the file and the reason.
std::string leggi_file(const std::filesystem::path& percorso, size_t limite = SIZE_MAX);

// The limits of what the command and the tool read, each far above what a
// real route gives (the sources of a route of 1 000 000 m take about 40 KB,
// its alignment file 20 MB, its JSON form about 60 MB).
inline constexpr size_t limite_sorgente = size_t{4} << 20;
inline constexpr size_t limite_file_binario = size_t{32} << 20;
inline constexpr size_t limite_json = size_t{256} << 20;

// Following the author's saves of the two sources with inotify: a watch on
// each file (an editor that writes in place, a link followed to its target)
// and one on each folder that holds them (an editor that writes a new file
// and renames it over the old one, a file deleted or created again). A burst
// of events, such as an editor's save, is waited out and reported as one
// change. A folder removed or moved away is looked for again by its path
// until it is back, and its watch set again. The sources are read from here
// too, once they stand still, so that a save in progress is never built.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// How a source looks to stat (missing, or its inode, size and times), and
// since when it has looked so.
struct sguardo_sorgente {
  bool presente = false;
  uint64_t dispositivo = 0, inode = 0;
  int64_t dimensione = 0, modificata_ns = 0, cambiata_ns = 0;
  std::chrono::steady_clock::time_point da;
};

struct sorveglianza {
  int fd = -1;
  struct cartella_sorvegliata {
    std::filesystem::path percorso;
    int wd = -1;                   // -1 while the folder is missing
    std::vector<size_t> sorgenti;  // the sources in it, by their place in `file`
  };
  std::vector<cartella_sorvegliata> cartelle;
  std::vector<std::filesystem::path> file;
  std::vector<int> wd_file;        // for each source, -1 while it is missing
  std::vector<bool> in_scrittura;  // for each source: a write came and no close after it
  std::vector<int> aperture;       // for each source: opens seen (on its own watch) and not closed yet
  // For each source: when the latest of those opens came (meaningful while
  // `aperture` is above 0).
  std::vector<std::chrono::steady_clock::time_point> ultima_apertura;
  std::vector<sguardo_sorgente> sguardi;
  bool in_sospeso = false;  // events read and not yet reported as a change

  sorveglianza() = default;
  sorveglianza(const sorveglianza&) = delete;
  sorveglianza& operator=(const sorveglianza&) = delete;
  ~sorveglianza();
};

// How often a missing folder is looked for again.
inline constexpr std::chrono::milliseconds ricerca_cartella{200};

// Starts watching `file` and their folders. Throws `guasto_esecuzione` when a
// folder cannot be watched (missing, unreadable, no inotify).
void avvia_sorveglianza(sorveglianza& s, const std::vector<std::filesystem::path>& file);

// Waits until one of the sources changes or `arresto` becomes readable (a
// pipe written by the signal handler). A change is reported once no further
// event came for `quiete` (at most `massima_attesa` after the first), and
// the watches on the files are renewed, since a file replaced by a rename is
// a new inode. A write into a source is an event, so a file still being
// written is not reported before it has been quiet. A folder that comes back
// is a change, and so are the events that `leggi_ferme` read.
// Returns false when `arresto` woke it.
bool attendi_cambio(sorveglianza& s, int arresto, std::chrono::milliseconds quiete = std::chrono::milliseconds(25),
                    std::chrono::milliseconds massima_attesa = std::chrono::milliseconds(500));

// How long a source must look the same before it is read, and how long a
// source that someone has opened is waited for, from that open (a save closes
// it soon; a reader that keeps it open only delays the build by so much).
inline constexpr std::chrono::milliseconds momento_fermo{20};
inline constexpr std::chrono::milliseconds attesa_aperte{500};

// The texts of the sources, in the order given to avvia_sorveglianza, once
// they stand still: none written into and not closed since, none opened in
// the last `attesa_aperte` and still open, and each looking the same to stat for `momento_fermo`
// before it is read and just after. Neither the times nor the events of a
// write alone tell a save in progress: a truncating open cuts the size at
// once but sets the times and makes its IN_MODIFY only once the file's pages
// are dropped, which may take a while on a busy machine; its IN_OPEN comes
// first. After a quiet `attendi_cambio` the looks are older than the moment
// and nothing is waited for. Nullopt when they did not stand still within
// `limite`. Throws `guasto_esecuzione` naming a source that cannot be read.
// The events it reads are reported by the next `attendi_cambio`.
std::optional<std::vector<std::string>> leggi_ferme(sorveglianza& s, std::chrono::milliseconds limite);

// The same, each source's text or, in place of throwing, the failure that
// kept it from being read (a source missing, a folder, too long): the
// preview of several services shows an unreadable service as that train's.
struct sorgente_sorvegliata {
  std::string testo;
  std::optional<std::string> guasto;
};
std::optional<std::vector<sorgente_sorvegliata>> leggi_ferme_ciascuna(sorveglianza& s,
                                                                      std::chrono::milliseconds limite);

// Following the author's saves of the two sources with inotify: a watch on
// each file (an editor that writes in place, a link followed to its target)
// and one on each folder that holds them (an editor that writes a new file
// and renames it over the old one, a file deleted or created again). A burst
// of events, such as an editor's save, is waited out and reported as one
// change.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

struct sorveglianza {
  int fd = -1;
  struct cartella_sorvegliata {
    int wd = -1;
    std::vector<std::string> nomi;  // the names of the sources in it
  };
  std::vector<cartella_sorvegliata> cartelle;
  std::vector<std::filesystem::path> file;
  std::vector<int> wd_file;

  sorveglianza() = default;
  sorveglianza(const sorveglianza&) = delete;
  sorveglianza& operator=(const sorveglianza&) = delete;
  ~sorveglianza();
};

// Starts watching `file` and their folders. Throws `guasto_esecuzione` when a
// folder cannot be watched (missing, unreadable, no inotify).
void avvia_sorveglianza(sorveglianza& s, const std::vector<std::filesystem::path>& file);

// Waits until one of the sources changes or `arresto` becomes readable (a
// pipe written by the signal handler). A change is reported once no further
// event came for `quiete` (at most `massima_attesa` after the first), and
// the watches on the files are renewed, since a file replaced by a rename is
// a new inode. Returns false when `arresto` woke it.
bool attendi_cambio(sorveglianza& s, int arresto, std::chrono::milliseconds quiete = std::chrono::milliseconds(25),
                    std::chrono::milliseconds massima_attesa = std::chrono::milliseconds(500));

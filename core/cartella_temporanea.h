// A fresh empty folder in the system's temporary folder (TMPDIR), removed
// with everything in it when it goes: one for each test, each fuzz input and
// each benchmark case, so that no run sees the files of another.
#pragma once

#include <filesystem>
#include <string>

struct cartella_temporanea {
  std::filesystem::path percorso;

  // A folder named `prefisso`, an underscore and six characters chosen so that
  // no folder of that name exists. Throws `guasto_esecuzione` when the system
  // cannot create it.
  explicit cartella_temporanea(const std::string& prefisso);
  // Removes the folder and its content; a failure to remove is ignored.
  ~cartella_temporanea();
  cartella_temporanea(const cartella_temporanea&) = delete;
  cartella_temporanea& operator=(const cartella_temporanea&) = delete;
};

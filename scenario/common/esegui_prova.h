// Test support for the `scenario` command: runs the built executable in a
// folder and collects its exit status and both outputs.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_nuovo.h"

struct risposta_comando {
  int stato = -1;
  std::string uscita;  // standard output
  std::string errori;  // standard error
};

// Runs `scenario` with `argomenti` from the folder `cartella`, so that
// relative names in the arguments are relative to it.
inline risposta_comando esegui_scenario(const std::filesystem::path& cartella,
                                        const std::vector<std::string>& argomenti) {
  auto tra_apici = [](const std::string& t) {
    std::string q = "'";
    for (const char c : t) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  const std::filesystem::path out = cartella / ".uscita", err = cartella / ".errori";
  std::string riga = "cd " + tra_apici(cartella.string()) + " && " + tra_apici(ESEGUIBILE_SCENARIO);
  for (const std::string& a : argomenti) riga += " " + tra_apici(a);
  riga += " >" + tra_apici(out.string()) + " 2>" + tra_apici(err.string());
  const int r = std::system(riga.c_str());
  risposta_comando e;
  e.stato = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
  e.uscita = leggi_file(out);
  e.errori = leggi_file(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return e;
}

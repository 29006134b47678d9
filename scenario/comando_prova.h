// Test support: runs the `scenario` command built beside the tests and
// collects its exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/file_nuovo.h"

struct esito_comando {
  int stato = -1;
  std::string uscita;
  std::string errori;
};

inline esito_comando esegui(const std::string& argomenti, const std::filesystem::path& cartella) {
  const std::filesystem::path out = cartella / "uscita.txt", err = cartella / "errori.txt";
  const std::string comando = std::string("'") + ESEGUIBILE_SCENARIO + "' " + argomenti + " >'" + out.string() +
                              "' 2>'" + err.string() + "'";
  const int r = std::system(comando.c_str());
  return {WIFEXITED(r) ? WEXITSTATUS(r) : -1, leggi_file(out), leggi_file(err)};
}

inline std::string tra_apici(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

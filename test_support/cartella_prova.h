// A fresh empty folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

struct cartella_prova {
  std::filesystem::path percorso;

  cartella_prova() {
    std::string modello = (std::filesystem::temp_directory_path() / "prova_XXXXXX").string();
    percorso = ::mkdtemp(modello.data());
  }
  ~cartella_prova() {
    std::error_code e;
    std::filesystem::remove_all(percorso, e);
  }
  cartella_prova(const cartella_prova&) = delete;
  cartella_prova& operator=(const cartella_prova&) = delete;
};

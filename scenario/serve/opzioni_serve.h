// What the `scenario` executable and the serve module (scenario_serve.so)
// share: the options of `scenario serve` as its command line parsed them, and
// the one entry point of the module. The executable registers the subcommand
// and, when it runs, opens the module with dlopen and calls the entry point;
// only the module links cpp-httplib, so no other start of `scenario` loads it
// (nor OpenSSL, brotli and zlib through it). Both come from one build, so the
// struct needs no versioning.
#pragma once

#include <string>
#include <vector>

#include "core/nomi_file.h"

struct opzioni_serve {
  std::string linea;
  std::string servizio;
  std::string nome_linea = nome_linea_scenario;
  std::string treno = numero_treno_scenario;
  // Several services over the line, in place of `servizio` and `treno`
  // when not empty: each service description and its train's number, from
  // the names of the files.
  std::vector<std::string> servizi;
  std::vector<std::string> treni;
  int porta = 0;
  bool apri = false;
};

// The module's file name, searched beside the real executable and then in
// ../lib/crea-scenario/ from it (the installed package).
inline constexpr const char* nome_modulo_serve = "scenario_serve.so";
inline constexpr const char* cartella_modulo_installato = "../lib/crea-scenario";

// The module, opened once (in the executable, comando_serve.cpp); nullptr
// with `perche` set when it cannot be loaded.
void* apri_modulo_serve(std::string& perche);

// Runs the server until SIGINT or SIGTERM; returns the exit status.
extern "C" int scenario_serve_esegui(const opzioni_serve* o);
inline constexpr const char* nome_ingresso_serve = "scenario_serve_esegui";
using ingresso_serve = int (*)(const opzioni_serve*);

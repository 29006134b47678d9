// `scenario`: compiles the sources of a route and a train into the three
// binary files of the simulator, with diagnostics, and looks inside them.
#include <CLI/CLI.hpp>

#include "core/file_nuovo.h"
#include "scenario/common/applicazione.h"
#include "scenario/common/comandi.h"

int main(int argc, char** argv) {
  pulisci_temporanei_ai_segnali();
  CLI::App app;
  int stato = 0;
  componi_applicazione(app, &stato);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int r = app.exit(e);
    return r == 0 ? 0 : stato_uscita::interrotta;
  }
  return stato;
}

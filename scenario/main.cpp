// `scenario`: compiles the sources of a route and a train into the three
// binary files of the simulator, with diagnostics, and looks inside them.
#include <CLI/CLI.hpp>

#include "scenario/common/comandi.h"

int main(int argc, char** argv) {
  CLI::App app{
      "scenario: compila la descrizione di una linea e di un servizio nei tre file binari del "
      "simulatore.\nGuida per gli autori: doc/ nel repository (doc/README.md)."};
  app.footer("Ogni sottocomando ha il suo --help, con i suoi stati di uscita: 0 riuscito, 1 codice di errore "
             "registrato (scenario build), 2 interrotto o riga di comando errata.");
  app.require_subcommand(1);
  app.allow_windows_style_options(false);
  int stato = 0;
  registra_build(app, &stato);
  registra_example(app, &stato);
  registra_inspect(app, &stato);
  registra_plot(app, &stato);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int r = app.exit(e);
    return r == 0 ? 0 : stato_uscita::interrotta;
  }
  return stato;
}

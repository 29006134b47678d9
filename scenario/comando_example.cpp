#include <CLI/CLI.hpp>

#include "scenario/comandi.h"

// TODO: still to come.
void registra_example(CLI::App& app, int* stato) {
  app.add_subcommand("example", "(non ancora disponibile)")->callback([stato] { *stato = stato_uscita::interrotta; });
}

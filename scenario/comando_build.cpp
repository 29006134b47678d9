#include <CLI/CLI.hpp>

#include "scenario/comandi.h"

// TODO: still to come.
void registra_build(CLI::App& app, int* stato) {
  app.add_subcommand("build", "(non ancora disponibile)")->callback([stato] { *stato = stato_uscita::interrotta; });
}

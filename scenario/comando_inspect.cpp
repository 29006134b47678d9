#include <CLI/CLI.hpp>

#include "scenario/comandi.h"

// TODO: still to come.
void registra_inspect(CLI::App& app, int* stato) {
  app.add_subcommand("inspect", "(non ancora disponibile)")->callback([stato] { *stato = stato_uscita::interrotta; });
}

// The `scenario` command as one CLI11 application: its name, description and
// Italian labels, --help and --version, and every subcommand. main() and the
// test of the manual page build it through this one function.
#pragma once

namespace CLI {
class App;
}

// The version of the project, as `scenario --version` prints it.
const char* versione_progetto();

// Sets up `app`, freshly constructed, as the `scenario` command; the
// subcommand chosen on parsing leaves its exit status in `*stato`.
void componi_applicazione(CLI::App& app, int* stato);

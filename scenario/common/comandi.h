// The subcommands of the `scenario` command. Each adds itself to the
// application with its options and its own --help; when chosen, it runs and
// leaves its exit status in `*stato`.
#pragma once

namespace CLI {
class App;
}

// Exit statuses of the `scenario` command.
namespace stato_uscita {
inline constexpr int riuscita = 0;     // the build recorded no failure code
inline constexpr int codice = 1;       // the build recorded a failure code (files written all the same)
inline constexpr int interrotta = 2;   // a fatal check, an unreadable source or an unwritable folder
}  // namespace stato_uscita

void registra_build(CLI::App& app, int* stato);
void registra_check(CLI::App& app, int* stato);
void registra_example(CLI::App& app, int* stato);
void registra_fmt(CLI::App& app, int* stato);
void registra_inspect(CLI::App& app, int* stato);
void registra_lsp(CLI::App& app, int* stato);
void registra_plot(CLI::App& app, int* stato);
void registra_serve(CLI::App& app, int* stato);

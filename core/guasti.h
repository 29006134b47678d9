// The two kinds of failure that leave a build step as exceptions. Everything
// else travels as a failure code in the scenario state.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

// A fatal check of the code step: the tool shows " Errore n. " followed by
// `numero` and ends; nothing after it runs, no binary file is written.
struct errore_fatale : std::runtime_error {
  explicit errore_fatale(std::string numero_testo)
      : std::runtime_error(" Errore n. " + numero_testo), numero(std::move(numero_testo)) {}
  std::string numero;  // the number as given to `errore`, e.g. "1250"
};

// A run-time failure outside the loader (a file that cannot be created or
// written, a missing array): ends the run with a message naming it.
struct guasto_esecuzione : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds the failure for an operation on a file that did not succeed, naming
// the file and the system's reason.
guasto_esecuzione guasto_file(const std::string& operazione, const std::filesystem::path& percorso,
                              int numero_errno);

// Shows nothing itself: throws `errore_fatale` with the message " Errore n. " + a.
// The top of the program shows it in a message box and ends the tool.
[[noreturn]] void errore(const std::string& a);

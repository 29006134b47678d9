// The three binary files of one scenario read back into memory: decoded with
// the layouts of format/formato_binario.h and checked against each other,
// so that what `scenario inspect` and `scenario plot` show is what the
// simulator would load.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/costanti.h"
#include "core/stato_scenario.h"

// The contents of the three files, and the identity that names them.
struct file_scenario {
  std::string nome_linea;
  std::string numero_treno;
  std::optional<tracciato_metri> tracciato;  // absent when there is no alignment file
  std::array<voce, numero_voci> voci{};
  std::vector<cella> celle;
};

// The bytes of the three files, as the writers make them.
struct byte_scenario_completi {
  std::optional<std::string> allineamento;
  std::string scenario;
  std::string celle;
};

// Route dimensions from the route length of record 84: L = length + 7000 and
// P = L / 50 rounded half to even.
struct dimensioni_percorso {
  int32_t ultimo_metro = 0;  // L
  int32_t ultima_cella = 0;  // P
};

// Throws `guasto_esecuzione` when L would be negative or beyond 32 bits.
dimensioni_percorso dimensioni_da_lunghezza(int64_t lunghezza);
// From `numero_2` of record 84.
dimensioni_percorso dimensioni_di(const file_scenario& f);

// Decodes the scenario file, then the track file and the alignment file at
// the sizes that record 84 fixes: the track file must be 15 (P + 1) bytes and
// the alignment file must hold exactly 2 (L + 1) tagged values. A file that
// is too short, too long or that ends inside an element throws
// `guasto_esecuzione` whose message begins with the file's name and names the
// byte at fault.
file_scenario decodifica_file_scenario(const std::string& nome_linea, const std::string& numero_treno,
                                       std::string_view scenario, std::string_view celle,
                                       std::optional<std::string_view> allineamento);

// Reads the files of route `nome_linea` and train `numero_treno` from
// `cartella` and decodes them as above. The alignment file is optional; the
// scenario file and the track file must exist.
file_scenario leggi_file_scenario(const std::filesystem::path& cartella, const std::string& nome_linea,
                                  const std::string& numero_treno);

// The bytes of each file (no alignment when `tracciato` is absent).
// Throws `guasto_esecuzione` for what no writer can write (an overlong text).
byte_scenario_completi codifica_file_scenario(const file_scenario& f);

// Writes the files into `cartella` as one set (core/insieme_file.h), after
// checking that the identity names files inside the folder and that they
// decode (as above) to `f` itself. The caller holds the folder.
void scrivi_file_scenario_in(const std::filesystem::path& cartella, const file_scenario& f);

// The names of the three files for the identity of `f`: alignment, scenario, track.
std::string nome_allineamento_di(const file_scenario& f);
std::string nome_scenario_di(const file_scenario& f);
std::string nome_celle_di(const file_scenario& f);

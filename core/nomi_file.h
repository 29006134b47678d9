// Names of the files of a build, all formed from the scenario identity and
// all in the tool's folder.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/stato_scenario.h"

// The identity of the tool's own scenario: the route Corvignasco - Tirlo and
// train 2604.
inline constexpr const char* nome_linea_scenario = "Corvignasco_Tirlo";
inline constexpr const char* numero_treno_scenario = "2604";

inline std::string nome_descrizione_linea(const stato_scenario& s) { return s.nome_linea + "_linea.txt"; }
inline std::string nome_descrizione_servizio(const stato_scenario& s) {
  return s.nome_linea + "_" + s.numero_treno + "-.txt";
}
inline std::string nome_documento(const stato_scenario& s, const std::string& finale) {
  return s.nome_linea + "_" + s.numero_treno + "_" + finale;  // "note.txt", "scheda_treno.txt", ...
}
inline std::string nome_file_allineamento(const stato_scenario& s) { return s.nome_linea + "_linea.dat"; }
inline std::string nome_file_scenario(const stato_scenario& s) { return s.nome_linea + "_" + s.numero_treno + ".sim"; }
inline std::string nome_file_celle(const stato_scenario& s) { return s.nome_linea + "_" + s.numero_treno + ".dat"; }

// The five text documents the tool writes, in their writers' order: the line
// and service descriptions (its sources), the notes, the speed restrictions
// and the train's card.
inline std::array<std::string, 5> nomi_documenti(const stato_scenario& s) {
  return {nome_descrizione_linea(s), nome_descrizione_servizio(s), nome_documento(s, "note.txt"),
          nome_documento(s, "rallentamenti.txt"), nome_documento(s, "scheda_treno.txt")};
}

inline std::filesystem::path percorso_in_cartella(const stato_scenario& s, const std::string& nome) {
  return s.cartella / nome;
}

// Why `nome_linea` and `numero_treno` cannot name a scenario, or empty when
// they can. They form the names of its files in the output folder and are
// stored as Windows-1252 texts, so each must be non-empty printable ASCII,
// without a path separator or another character Windows refuses in a file
// name (\ / : * ? " < > |), not end in a dot or a blank, and not be a device
// name that Windows reserves (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9); together they must leave room, in 255 characters, for the longest
// file name the tool forms and its temporary name. The message quotes the
// name with every other byte written as \xHH.
std::string difetto_identita(std::string_view nome_linea, std::string_view numero_treno);

// `testo` with every byte outside printable ASCII written as \xHH, so that
// a name read from a file can be quoted in a message without reaching the
// terminal as a control.
std::string ascii_visibile(std::string_view testo);

// The route and train of a build of the sources `linea` and `servizio`, as the
// names the tool gives its own sources tell them: the route is the line
// description's name without "_linea.txt", the train what lies between
// "<route>_" and "-.txt" in the service description's name (the route being
// what the line description's name holds before "_linea.txt", else the one
// used). `linea_data`
// and `treno_dato`, when given, stand instead and are taken as they are (the
// caller checks them with `difetto_identita`). A name that tells no valid
// identity keeps the tool's own, and then `avviso` says in one line which
// names are used and why.
struct nomi_scelti {
  std::string nome_linea;
  std::string numero_treno;
  std::string avviso;  // empty when each name came from its file or was given
};
nomi_scelti nomi_dai_file(const std::filesystem::path& linea, const std::filesystem::path& servizio,
                          const std::optional<std::string>& linea_data = std::nullopt,
                          const std::optional<std::string>& treno_dato = std::nullopt);

// The route and the train that an author's two file names give, by the rule of
// `nomi_dai_file`: its names when it gives them without an `avviso`, else
// nothing.
std::optional<std::pair<std::string, std::string>> identita_dai_file(const std::filesystem::path& linea,
                                                                     const std::filesystem::path& servizio);

// Every `<route>_<train>-.txt` beside the line description `linea` (a file,
// named by `identita_dai_file` against it) whose train holds no underscore,
// in the order of their names: the services of `--tutti`. Empty when the
// folder cannot be read.
std::vector<std::filesystem::path> servizi_accanto(const std::filesystem::path& linea);

// The identity of one set of binary files: the route's name and the train's
// number that form its names, and the other trains of a set of several over
// the same line.
struct identita_insieme {
  std::string nome_linea;
  std::string numero_treno;
  std::vector<std::string> altri_treni = {};
  bool operator==(const identita_insieme&) const = default;
};

// The sets in `cartella`: every valid identity whose scenario file
// (<route>_<train>.sim) and track file (<route>_<train>.dat) are both there.
// The route is the longest one that an alignment file <route>_linea.dat
// beside them tells, else what comes before the last underscore. Sorted;
// empty for a folder that cannot be read.
std::vector<identita_insieme> insiemi_in_cartella(const std::filesystem::path& cartella);

// The set that `scenario inspect` and `scenario plot` read from `cartella`:
// with both names given, those; else the one set of the folder that agrees
// with the name given, if any. When no set agrees, the names given with the
// tool's own for the other, so that reading names the file it misses; a
// folder without any set, or with several that agree, throws
// `guasto_esecuzione` that says so and lists them.
identita_insieme insieme_da_leggere(const std::filesystem::path& cartella, const std::optional<std::string>& linea_data,
                                    const std::optional<std::string>& treno_dato);

// Names of the files of a build, all formed from the scenario identity and
// all in the tool's folder.
#pragma once

#include <filesystem>
#include <string>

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
inline std::string nome_file_scenario(const stato_scenario& s) {
  return s.nome_linea + "_" + s.numero_treno + ".sim";
}
inline std::string nome_file_celle(const stato_scenario& s) {
  return s.nome_linea + "_" + s.numero_treno + ".dat";
}

inline std::filesystem::path percorso_in_cartella(const stato_scenario& s, const std::string& nome) {
  return s.cartella / nome;
}

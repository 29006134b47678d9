// Test support for the documents: a document as its writer puts it on disk,
// split into lines, and the fields of the records of a text source.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/file_nuovo.h"
#include "core/nomi_file.h"
#include "core/stato_scenario.h"
#include "documents/scrivi_documento.h"
#include "test_support/cartella_prova.h"

// The bytes of the file `nome_file` that `scrittore` writes for this build's
// route and train into an empty folder.
inline std::string byte_scritti(void (*scrittore)(const stato_scenario&), const std::string& nome_file) {
  cartella_prova c;
  stato_scenario s;
  s.nome_linea = nome_linea_scenario;
  s.numero_treno = numero_treno_scenario;
  s.cartella = c.percorso;
  scrittore(s);
  return leggi_file(c.percorso / nome_file);
}

// The lines of a file's bytes, each without its CR LF. Every line, the last
// one too, must end in CR LF.
inline std::vector<std::string> righe_di(const std::string& byte) {
  std::vector<std::string> righe;
  size_t inizio = 0;
  for (size_t fine; (fine = byte.find("\r\n", inizio)) != std::string::npos; inizio = fine + 2)
    righe.push_back(byte.substr(inizio, fine - inizio));
  EXPECT_EQ(inizio, byte.size()) << "bytes after the last CR LF";
  return righe;
}

// Columns (from 0) of the bars of a drawn line.
inline std::vector<size_t> colonne_barre(std::string_view riga) {
  std::vector<size_t> colonne;
  for (size_t i = 0; i < riga.size(); ++i)
    if (riga[i] == '|') colonne.push_back(i);
  return colonne;
}

// `testo` without the blanks at both ends.
inline std::string senza_spazi(std::string_view testo) {
  const size_t a = testo.find_first_not_of(' ');
  if (a == std::string_view::npos) return "";
  return std::string(testo.substr(a, testo.find_last_not_of(' ') - a + 1));
}

// The comma-separated fields, blanks trimmed, of every line of `righe` before
// the sentinel that begins with `parola` and a comma; the keyword is field 0.
inline std::vector<std::vector<std::string>> record_di(tabella_righe righe, std::string_view parola) {
  std::vector<std::vector<std::string>> record;
  for (std::string_view riga : righe) {
    if (riga == fine_documento) break;
    if (!riga.starts_with(parola) || riga.substr(parola.size(), 1) != ",") continue;
    std::vector<std::string> campi;
    for (size_t inizio = 0;;) {
      const size_t virgola = riga.find(',', inizio);
      campi.push_back(senza_spazi(riga.substr(inizio, virgola - inizio)));
      if (virgola == std::string_view::npos) break;
      inizio = virgola + 1;
    }
    record.push_back(std::move(campi));
  }
  return record;
}

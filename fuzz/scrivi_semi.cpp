// Writes the seed corpus of the fuzz targets into the folder given as its
// one argument: CARTELLA/lettore_campi, CARTELLA/compattazione and
// CARTELLA/lsp, one file per seed. The seeds are the five embedded documents as the tool writes
// them, the two embedded sources compiled together with and without the
// alignment, and a few small sources of the kinds the loader tests use.
//
//   scrivi_semi CARTELLA
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/codifica_testo.h"
#include "core/file_nuovo.h"
#include "documents/documenti.h"

namespace fs = std::filesystem;

namespace {

std::string righe(std::initializer_list<std::string_view> elenco) {
  std::string t;
  for (const std::string_view r : elenco) (t += r) += "\r\n";
  return t;
}

// Small line descriptions: a preamble and capitals, separators and empty
// indicator fields, the longest route, a cell count that rounds to even, a
// curve class the loader refuses, and a record just past the last cell.
const std::string linee_piccole[] = {
    righe({"titolo, commento", "[GENERALE]", "LUNGHEZZA PERCORSO, 2000", "progressiva chilometrica uno, 0, 50000, 1",
           "ripetizione segnali 9 codici, 100 , 200", "[curve]", "curvaS3, 100, 300", "pendenza, 500, -5",
           "[fine]"}),
    righe({"[generale]", "lunghezza percorso, 3000", "------", "----", "[dati]", "-----", "-----", "-----",
           "indicatori_vmax, 1550, 125, 135, 135, 0, , , , 0", "cartello_indicatore, 900, (PL km)(1+522)",
           "montagna, 1000, 1400, 11"}),
    righe({"[generale]", "lunghezza percorso, 1000000", "[curve]", "curvad6, 1000, 5000", "pendenza, 999000, 3"}),
    righe({"[generale]", "lunghezza percorso, 103025", "progressiva chilometrica due, 3000, 0, 0",
           "progressiva chilometrica uno, 3000, 0, 0", "[curve]", "curva7, 100, 100"}),
    righe({"[generale]", "lunghezza percorso, 1000", "[curve]", "pendenza, 7900, 1", "pendenza, 7901, 1"}),
};

// Small service descriptions: profiles, a signal, a restriction, a marker
// and stations close together.
const std::string servizi_piccoli[] = {
    righe({"[generale]", "numero vetture, 8", "percentuale massa frenata, 120", "sabbia, 300",
           "orologio, 21 38 40 ", "aderenza, 0, 80", "velocita, 0, 80", "velocita, 1525, 135",
           "segnale, 2800, 1, 4, 0, 0, 0, 0, 0,0,0, 0", "rallentamento, 4000, 30, 300, 1, 1, 0",
           "abbattimento, 1200, 0",
           "stazione, 0, 2, 700, 0, 0, 0, 1,1,0, 4,1,1, 1, 21,39, 0, ALFA",
           "stazione, 1000, 7, 400, 0, 0, 1, 1,1,0, 4,1,1, 1, 21,45, 0, BETA", "[fine]"}),
    righe({"[generale]", "velocita, 0, 1280", "velocita, 100, 80",
           "stazione, 8050, 28, 300, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, X"}),
};

// Build-ups that random changes seldom reach: a signal and a slow
// restriction hemmed in by text boards, where the consistency pass finds no
// free cell for its markers; and 80 small stations, more than the records
// below the board texts can take.
std::pair<std::string, std::string> marche_impossibili() {
  return {righe({"[generale]", "lunghezza percorso, 20000", "[dati]", "cartello_indicatore, 4900, (a)",
                 "cartello_indicatore, 4950, (b)", "cartello_indicatore, 7000, (c)", "cartello_indicatore, 7050, (d)",
                 "cartello_indicatore, 7100, (e)"}),
          righe({"[generale]", "segnale, 5000, 1, 4, 0, 0, 0, 0, 0,0,0, 0", "rallentamento, 6650, 30, 1300, 0, 1, 0",
                 "segnale, 8100, 1, 4, 0, 0, 0, 0, 0,0,0, 0"})};
}

// More tunnels than the tunnel lists hold, and 80 text boards with a
// station that would take the record of the last board text.
std::pair<std::string, std::string> gallerie_troppe() {
  std::string linea = righe({"[generale]", "lunghezza percorso, 100000", "[dati]"});
  for (int k = 1; k <= 81; ++k)
    linea += "montagna, " + std::to_string(1000 * k) + ", " + std::to_string(1000 * k + 200) + ", 11\r\n";
  return {linea, righe({"[generale]"})};
}

std::pair<std::string, std::string> cartelli_pieni() {
  std::string linea = righe({"[generale]", "lunghezza percorso, 100000", "[dati]"});
  for (int k = 1; k <= 80; ++k) linea += "cartello_indicatore, " + std::to_string(1000 * k) + ", (c)\r\n";
  return {linea, righe({"[generale]", "stazione, 500, 28, 300, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, S"})};
}

std::pair<std::string, std::string> stazioni_troppe() {
  std::string servizio = righe({"[generale]"});
  for (int k = 1; k <= 80; ++k)
    servizio += "stazione, " + std::to_string(1000 * k) + ", 28, 300, 0,0,0, 0,0,0, 0,0,0, 0, 0,0,0, S\r\n";
  return {righe({"[generale]", "lunghezza percorso, 100000", "[dati]"}), servizio};
}

void scrivi(const fs::path& cartella, const std::string& nome, const std::string& contenuto) {
  scrivi_file_nuovo(cartella / nome, contenuto);
}

// A compaction seed: the flag byte, the line description, NUL, the service.
std::string seme_compattazione(char j, const std::string& linea, const std::string& servizio) {
  return std::string(1, j) + linea + std::string(1, '\0') + servizio;
}

void semi_lettore(const fs::path& cartella) {
  const std::pair<const char*, tabella_righe> documenti[] = {
      {"linea", righe_linea()}, {"treno", righe_treno()}, {"note", righe_note()},
      {"rallentamenti", righe_rallentamenti()}, {"scheda", righe_scheda()}};
  // Scripts: text fields only; a keyword and integers of every width; a
  // keyword and integers; a keyword, a run of three integers and a run of
  // three integers of three widths.
  const std::string copioni[] = {std::string("\x00\x00", 2), std::string("\x03\x00\x01\x02\x03", 5),
                                 std::string("\x01\x00\x01", 3), std::string("\x02\x00\x10\x05", 4)};
  for (const auto& [nome, tabella] : documenti)
    for (size_t k = 0; k < std::size(copioni); ++k)
      scrivi(cartella, std::string(nome) + "_" + std::to_string(k), copioni[k] + testo_documento(tabella));
  for (size_t k = 0; k < std::size(linee_piccole); ++k)
    scrivi(cartella, "linea_piccola_" + std::to_string(k), copioni[1] + linee_piccole[k]);
}

void semi_compattazione(const fs::path& cartella) {
  const std::string linea = testo_documento(righe_linea()), treno = testo_documento(righe_treno());
  scrivi(cartella, "incorporate_1", seme_compattazione(1, linea, treno));
  scrivi(cartella, "incorporate_0", seme_compattazione(0, linea, treno));
  for (const char j : {char{0}, char{1}})
    for (size_t k = 0; k < std::size(linee_piccole); ++k)
      for (size_t m = 0; m < std::size(servizi_piccoli); ++m)
        scrivi(cartella, "piccolo_" + std::to_string(j) + "_" + std::to_string(k) + "_" + std::to_string(m),
               seme_compattazione(j, linee_piccole[k], servizi_piccoli[m]));
  scrivi(cartella, "linea_incorporata_servizio_piccolo", seme_compattazione(1, linea, servizi_piccoli[0]));
  for (const auto& [nome, sorgenti] :
       {std::pair{"marche_impossibili", marche_impossibili()}, std::pair{"stazioni_troppe", stazioni_troppe()},
        std::pair{"gallerie_troppe", gallerie_troppe()}, std::pair{"cartelli_pieni", cartelli_pieni()}})
    scrivi(cartella, nome, seme_compattazione(1, sorgenti.first, sorgenti.second));
}

// A session of the language server as an editor holds it, framed as on the
// wire: the two embedded sources opened, a field broken, every request once.
void semi_lsp(const fs::path& cartella) {
  using nlohmann::json;
  const std::string linea = "file:///semi_lsp/Corvignasco_Tirlo_linea.txt";
  const std::string servizio = "file:///semi_lsp/Corvignasco_Tirlo_2604-.txt";
  auto messaggio = [](json m) {
    m["jsonrpc"] = "2.0";
    const std::string corpo = m.dump();
    return "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
  };
  auto apri = [&](const std::string& uri, const tabella_righe& righe) {
    return messaggio({{"method", "textDocument/didOpen"},
                      {"params", {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", utf8_da_1252(testo_documento(righe))}}}}}});
  };
  auto chiedi = [&](int id, const std::string& metodo, int riga, int carattere) {
    json p = {{"textDocument", {{"uri", servizio}}}, {"position", {{"line", riga}, {"character", carattere}}}};
    p["range"] = {{"start", p["position"]}, {"end", {{"line", riga + 1}, {"character", 0}}}};
    return messaggio({{"id", id}, {"method", metodo}, {"params", p}});
  };
  std::string s = apri(linea, righe_linea()) + apri(servizio, righe_treno());
  s += messaggio({{"method", "textDocument/didChange"},
                  {"params", {{"textDocument", {{"uri", servizio}, {"version", 2}}},
                              {"contentChanges", json::array({{{"range", {{"start", {{"line", 51}, {"character", 10}}}, {"end", {{"line", 51}, {"character", 11}}}}}, {"text", "+"}}})}}}});
  int id = 1;
  for (const char* m : {"textDocument/hover", "textDocument/inlayHint", "textDocument/completion",
                        "textDocument/documentSymbol", "textDocument/definition", "textDocument/references",
                        "textDocument/formatting", "textDocument/codeAction"})
    s += chiedi(id++, m, 51, 12);
  s += messaggio({{"id", id}, {"method", "shutdown"}}) + messaggio({{"method", "exit"}});
  scrivi(cartella, "sessione", std::string(1, '\x3f') + s);
  scrivi(cartella, "sessione_a_pezzi", std::string(1, '\x03') + s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: scrivi_semi CARTELLA\n");
    return 2;
  }
  const fs::path radice = argv[1];
  fs::create_directories(radice / "lettore_campi");
  fs::create_directories(radice / "compattazione");
  fs::create_directories(radice / "lsp");
  semi_lettore(radice / "lettore_campi");
  semi_compattazione(radice / "compattazione");
  semi_lsp(radice / "lsp");
  return 0;
}

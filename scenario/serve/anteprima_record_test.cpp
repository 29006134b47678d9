// The page's elements and their source records, both ways: an element names
// its record's file and line (where a click sends the editor), and the line
// the editor's cursor is on names the element back ("righe", which the page
// only looks up). Lines are counted as an editor counts them.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "scenario/serve/anteprima.h"
#include "test_support/percorso_generato.h"
#include "test_support/sorgenti_prova.h"

using json = nlohmann::json;

namespace {

// The kinds of element the page draws for a record, by the record's keyword.
const std::map<std::string, std::string> specie_per_chiave = {{"stazione", "stazioni"},
                                                              {"segnale", "segnali"},
                                                              {"rallentamento", "rallentamenti"},
                                                              {"cartello_indicatore", "cartelli"},
                                                              {"montagna", "gallerie"}};

struct luogo {
  std::string file;
  size_t riga = 0;
  bool operator<(const luogo& o) const { return std::tie(file, riga) < std::tie(o.file, o.riga); }
  bool operator==(const luogo& o) const { return file == o.file && riga == o.riga; }
};

// The records of a source by kind, in file order, with their lines as the
// editor numbers them: from 1, a line ending at CR LF, LF or a lone CR.
void record_del_testo(const std::string& testo, const std::string& file, std::map<std::string, std::vector<luogo>>& r) {
  size_t riga = 1, inizio = 0;
  for (size_t i = 0; i <= testo.size(); ++i) {
    const bool fine = i == testo.size() || testo[i] == '\n' || testo[i] == '\r';
    if (!fine) continue;
    const std::string t = testo.substr(inizio, i - inizio);
    const auto chiave = specie_per_chiave.find(t.substr(0, t.find(',')));
    if (chiave != specie_per_chiave.end()) r[chiave->second].push_back({file, riga});
    if (i + 1 < testo.size() && testo[i] == '\r' && testo[i + 1] == '\n') ++i;
    ++riga, inizio = i + 1;
  }
}

struct esito_ritorno {
  size_t record = 0;
  std::vector<std::string> discordanze;
};

// Every element against the records of the texts, then element -> line ->
// element and line -> element -> line over the picture as the page gets it.
esito_ritorno andata_e_ritorno(const json& im, const std::map<std::string, std::vector<luogo>>& attesi) {
  esito_ritorno e;
  const json& righe = im["righe"];
  for (const auto& [quale, luoghi] : attesi) {
    const json& lista = im[quale];
    std::vector<luogo> visti;
    for (const json& x : lista) {
      if (!x["sorgente"].is_object()) continue;
      const luogo l{x["sorgente"]["file"], x["sorgente"]["riga"]};
      visti.push_back(l);
      const json* k = righe.contains(l.file) && righe[l.file].contains(std::to_string(l.riga))
                          ? &righe[l.file][std::to_string(l.riga)]
                          : nullptr;
      if (!k || *k != json::array({x["chiave"]}))
        e.discordanze.push_back(x["chiave"].get<std::string>() + ": la sua riga " + std::to_string(l.riga) +
                                " non torna a lui");
    }
    e.record += luoghi.size();
    if (visti != luoghi)
      e.discordanze.push_back(quale + ": " + std::to_string(visti.size()) + " elementi con record, " +
                              std::to_string(luoghi.size()) + " record nel testo, o non sulle loro righe");
  }
  for (const auto& [file, per_riga] : righe.items())
    for (const auto& [riga, chiavi] : per_riga.items())
      for (const json& c : chiavi) {
        const std::string k = c;
        const json& x = im[k.substr(0, k.find('/'))][std::stoul(k.substr(k.find('/') + 1))];
        if (x["sorgente"]["file"] != file || std::to_string(x["sorgente"]["riga"].get<size_t>()) != riga)
          e.discordanze.push_back(file + ":" + riga + " porta a " + k + ", che sta altrove");
      }
  return e;
}

// The two texts under the names an author's files have: the page tells the
// two sources apart by their names.
richiesta_costruzione richiesta(const std::string& linea, const std::string& servizio) {
  richiesta_costruzione r = richiesta_dei_testi(linea, servizio);
  r.linea = "Linea_linea.txt";
  r.servizio = "Linea_1-.txt";
  return r;
}

// The picture as the state document gives it to the page.
json immagine_di(const esito_anteprima& e) { return json::parse(documento_stato(e, e.immagine.get()))["immagine"]; }

// Every record of both sources of the longest generated route, five kinds,
// makes the round trip; every tunnel is drawn, and its runs are its cells.
TEST(AnteprimaRecord, OgniRecordDelPercorsoDiMilleChilometriTorna) {
  const std::string linea = linea_generata(lunghezza_massima), servizio = servizio_generato(lunghezza_massima);
  const richiesta_costruzione r = richiesta(linea, servizio);
  const esito_anteprima e = costruisci_anteprima(r, 1);
  ASSERT_TRUE(e.immagine);
  ASSERT_EQ(e.costruzione["esito"], "riuscita");
  std::map<std::string, std::vector<luogo>> attesi;
  record_del_testo(linea, r.linea.string(), attesi);
  record_del_testo(servizio, r.servizio.string(), attesi);
  ASSERT_EQ(attesi.size(), specie_per_chiave.size());
  for (const auto& [quale, luoghi] : attesi) EXPECT_GE(luoghi.size(), 20u) << quale;  // one every two sections at least
  const json im = immagine_di(e);
  const esito_ritorno x = andata_e_ritorno(im, attesi);
  std::cout << "record controllati: " << x.record;
  for (const auto& [quale, luoghi] : attesi) std::cout << " " << quale << " " << luoghi.size();
  std::cout << "; discordanze: " << x.discordanze.size() << "\n";
  EXPECT_TRUE(x.discordanze.empty()) << ::testing::PrintToString(x.discordanze);
  for (const json& g : im["gallerie"]) {
    ASSERT_EQ(g["tratti"].size(), 1u) << g.dump();
    EXPECT_EQ(g["tratti"][0], json::array({g["posizione"], g["fine"], 1}));
  }
}

// Tunnels that the build cuts, merges or drops: each run goes to the record
// that wrote it last, a record with several runs gets them all, one with
// none says why and is still on its line.
TEST(AnteprimaRecord, GallerieTagliateCoperteESenzaCelle) {
  const std::string gallerie =
      "montagna,   8700,  11050,  11\r\n"
      "montagna,  12000,  14000,  1\r\n"                         // cut through by the next
      "montagna,  12500,  13000,  2\r\n"                         // starts before the previous ends: kind 3
      "montagna,  15000,  16000,  1\r\n"                         // covered wholly by the next
      "montagna,  15000,  16000,  1\r\n"                         // kind 3
      "montagna,  17000,  17500,  0\r\n"                         // kind 0
      "montagna,  18000,  18000,  1\r\n";                        // no cell
  const std::string oltre = "montagna,  99000,  99500,  1\r\n";  // beyond the route: the reading ends
  const std::string base = linea_prova_build;
  const size_t dove = base.find("montagna,   8700,  11050,  11\r\n");
  ASSERT_NE(dove, std::string::npos);
  struct caso {
    std::string aggiunte;
    std::vector<json> tratti;
    std::vector<std::string> perche_no;  // "" for a tunnel drawn
  } casi[] = {
      {gallerie,
       {json::array({{8700, 11050, 1}}), json::array({{12000, 12500, 1}, {13000, 14000, 1}}),
        json::array({{12500, 13000, 3}}), json::array(), json::array({{15000, 16000, 3}}), json::array(),
        json::array()},
       {"", "", "", "coprono", "", "0 nelle celle", "nessuna cella"}},
      {gallerie + oltre,
       {json::array({{8700, 11050, 1}}), json::array({{12000, 12500, 1}, {13000, 14000, 1}}),
        json::array({{12500, 13000, 3}}), json::array(), json::array({{15000, 16000, 3}}), json::array(), json::array(),
        json::array()},
       {"", "", "", "coprono", "", "0 nelle celle", "nessuna cella", "la lettura della linea finisce"}},
  };
  for (const caso& k : casi) {
    std::string linea = base;
    linea.replace(dove, std::string("montagna,   8700,  11050,  11\r\n").size(), k.aggiunte);
    const richiesta_costruzione r = richiesta(linea, servizio_prova_build);
    const esito_anteprima e = costruisci_anteprima(r, 1);
    ASSERT_TRUE(e.immagine) << e.costruzione.dump();
    std::map<std::string, std::vector<luogo>> attesi;
    record_del_testo(linea, r.linea.string(), attesi);
    record_del_testo(servizio_prova_build, r.servizio.string(), attesi);
    const json im = immagine_di(e);
    const esito_ritorno x = andata_e_ritorno(im, attesi);
    EXPECT_TRUE(x.discordanze.empty()) << ::testing::PrintToString(x.discordanze);
    const json& g = im["gallerie"];
    ASSERT_EQ(g.size(), k.tratti.size()) << g.dump();
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_EQ(g[i]["tratti"], k.tratti[i]) << i;
      if (k.perche_no[i].empty()) {
        EXPECT_FALSE(g[i].contains("perche_no")) << i;
        EXPECT_TRUE(g[i]["punto"].is_array()) << i;
      } else {
        EXPECT_NE(g[i].value("perche_no", "").find(k.perche_no[i]), std::string::npos) << i << ": " << g[i].dump();
      }
    }
  }
}

}  // namespace

// The preview of one build: the picture's records and files, and the plan
// thinned to a view.
#include "scenario/serve/anteprima.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/file_nuovo.h"
#include "documents/documenti.h"
#include "documents/scrivi_documento.h"
#include "motion/analisi_moto.h"
#include "test_support/scenario_prova.h"
#include "test_support/sorgenti_prova.h"
#include "test_support/cartella_prova.h"

using json = nlohmann::json;

namespace {

richiesta_costruzione sorgenti_in(const cartella_prova& c, const std::string& linea, const std::string& servizio) {
  richiesta_costruzione r;
  r.linea = c.percorso / "linea.txt";
  r.servizio = c.percorso / "servizio-.txt";
  scrivi_file_nuovo(r.linea, linea);
  scrivi_file_nuovo(r.servizio, servizio);
  return r;
}

// The download is the build's own bytes: the three files of the embedded
// sources equal, byte for byte, those the tool writes.
TEST(Anteprima, FileScaricatiUgualiAQuelliDelloStrumento) {
  cartella_prova c;
  const richiesta_costruzione r = sorgenti_in(c, testo_documento(righe_linea()), testo_documento(righe_treno()));
  const esito_anteprima e = costruisci_anteprima(r, 7);
  ASSERT_TRUE(e.immagine);
  EXPECT_EQ(e.costruzione["esito"], "riuscita");
  const costruzione_prova& attesa = costruzione_incorporata();
  const std::pair<const char*, const std::string*> file[] = {
      {"allineamento", &attesa.allineamento}, {"scenario", &attesa.scenario}, {"celle", &attesa.celle}};
  for (const auto& [quale, byte] : file) {
    const std::optional<file_binario> f = file_binario_di(*e.immagine, quale);
    ASSERT_TRUE(f) << quale;
    EXPECT_TRUE(f->byte == *byte) << quale;
  }
  EXPECT_FALSE(file_binario_di(*e.immagine, "altro"));
  EXPECT_EQ(json::parse(documento_stato(e, e.immagine.get()))["immagine"]["numero"], 7);
}

// Hovering a station shows its record as the shapes name its fields, and its line.
TEST(Anteprima, RecordDellaStazioneConICampiDelleForme) {
  cartella_prova c;
  const esito_anteprima e = costruisci_anteprima(sorgenti_in(c, linea_prova_build, servizio_prova_build), 1);
  ASSERT_TRUE(e.immagine);
  const json& stazioni = e.immagine->elementi["stazioni"];
  ASSERT_EQ(stazioni.size(), 2u);
  const json& rosdina = stazioni[1];
  EXPECT_EQ(rosdina["nome"], "ROSDINA");
  EXPECT_EQ(rosdina["posizione"], 13900);
  const json& sorgente = rosdina["sorgente"];
  EXPECT_EQ(sorgente["riga"], 13);
  EXPECT_EQ(sorgente["testo_riga"].get<std::string>().rfind("stazione,   13900, 12,", 0), 0u);
  ASSERT_EQ(sorgente["valori"].size(), 17u);
  EXPECT_EQ(sorgente["valori"][1], 12);
  EXPECT_EQ(sorgente["valori"][16], "ROSDINA");
  // The names of its fields, once for every station.
  const json& campi = e.immagine->elementi["forme"][sorgente["record"].get<std::string>()];
  ASSERT_EQ(campi.size(), 17u);
  EXPECT_EQ(campi[0]["nome"], "posizione");
  EXPECT_EQ(campi[0]["unita"], "m");
  EXPECT_EQ(campi[1]["nome"], "categoria");
  EXPECT_EQ(campi[16]["nome"], "nome");
  // A point feature sits at the metre of its cell, position / 50 + 1.
  for (const json& s : e.immagine->elementi["segnali"]) {
    const int p = s["sorgente"]["valori"][0];
    EXPECT_EQ(s["posizione"].get<double>(), (p / 50 + 1) * 50.0);
    EXPECT_TRUE(s["punto"].is_array());
  }
}

// A build that stops before any cell gives no picture; the state keeps the
// last one and marks it out of date.
TEST(Anteprima, SenzaCelleResteLUltimaImmagineSuperata) {
  cartella_prova c;
  const esito_anteprima buona = costruisci_anteprima(sorgenti_in(c, linea_prova_build, servizio_prova_build), 1);
  const esito_anteprima vuota = costruisci_anteprima(sorgenti_in(c, "", servizio_prova_build), 2);
  ASSERT_TRUE(buona.immagine);
  EXPECT_FALSE(vuota.immagine);
  const json d = json::parse(documento_stato(vuota, buona.immagine.get()));
  EXPECT_EQ(d["costruzione"]["numero"], 2);
  EXPECT_EQ(d["immagine"]["numero"], 1);
  EXPECT_EQ(d["immagine"]["superata"], true);
  EXPECT_TRUE(json::parse(documento_stato(vuota, nullptr))["immagine"].is_null());
}

// The fastest runs go to the page thinned, yet within the tolerance of the
// whole run at each of its points; the timetable's points sit at the run's
// time of the first station plus the times the timetable gives, with the
// slack of the pair ending at each, which a station of the plan carries too.
TEST(Anteprima, CorsaEOrarioDelPercorsoDelloStrumento) {
  cartella_prova c;
  const richiesta_costruzione r = sorgenti_in(c, testo_documento(righe_linea()), testo_documento(righe_treno()));
  const esito_anteprima e = costruisci_anteprima(r, 1);
  ASSERT_TRUE(e.immagine);
  const json& m = e.immagine->elementi["moto"];
  ASSERT_TRUE(m["analizzato"]);
  richiesta_costruzione in_memoria = r;
  in_memoria.scrivi = false;
  const esito_moto intera = analizza_moto(costruisci(in_memoria), opzioni_moto{});
  ASSERT_TRUE(intera.analizzato);
  for (const auto& [nome, corsa] :
       {std::pair{"con_fermate", &intera.con_fermate}, {"senza_fermate", &intera.senza_fermate}}) {
    const json& p = m[nome];
    const size_t n = corsa->punti;
    ASSERT_GT(n, 1000u) << nome;
    EXPECT_LT(p.size(), n / 10) << nome;
    EXPECT_EQ(p.front(), json::array({0, 0, 0})) << nome;
    EXPECT_DOUBLE_EQ(p.back()[0].get<double>(), static_cast<double>(n - 1) * corsa->passo) << nome;
    size_t j = 0, fuori = 0;
    for (size_t k = 0; k < n; ++k) {
      const double x = static_cast<double>(k) * corsa->passo;
      while (j + 2 < p.size() && p[j + 1][0].get<double>() <= x) ++j;
      const double x0 = p[j][0], x1 = p[j + 1][0], f = (x - x0) / (x1 - x0);
      const double v = p[j][1].get<double>() + f * (p[j + 1][1].get<double>() - p[j][1].get<double>());
      const double t = p[j][2].get<double>() + f * (p[j + 1][2].get<double>() - p[j][2].get<double>());
      // The tolerances of the thinning, and the tenth the page's values are rounded to.
      fuori += std::abs(v - corsa->velocita_punto(k) * 3.6) > 0.3 || std::abs(t - corsa->tempo_punto(k)) > 0.6;
    }
    EXPECT_EQ(fuori, 0u) << nome;
  }
  // CORVIGNASCO 21:39:00 to ROSDINA 21:44:00 is 300 s where the run needs 8:28.
  const json& orario = m["orario"];
  ASSERT_EQ(orario.size(), 6u);
  EXPECT_EQ(orario[0]["nome"], "CORVIGNASCO");
  EXPECT_EQ(orario[0]["orario"], "21:39:00");
  EXPECT_TRUE(orario[0]["margine"].is_null());
  EXPECT_NEAR(orario[0]["tempo"].get<double>(), intera.con_fermate.tempo_a(orario[0]["posizione"]), 0.05);
  EXPECT_EQ(orario[1]["nome"], "ROSDINA");
  EXPECT_NEAR(orario[1]["tempo"].get<double>() - orario[0]["tempo"].get<double>(), 300, 0.1);
  EXPECT_NEAR(orario[1]["margine"].get<double>(), -208, 0.6);
  EXPECT_TRUE(orario[1]["impossibile"]);
  for (size_t i = 2; i < orario.size(); ++i) EXPECT_GT(orario[i]["margine"].get<double>(), 0) << orario[i]["nome"];
  EXPECT_EQ(orario.back()["nome"], "TIRLO");
  size_t in_ritardo = 0;
  for (const json& s : e.immagine->elementi["stazioni"])
    if (s.contains("margine") && s["margine"].get<double>() < 0) {
      ++in_ritardo;
      EXPECT_EQ(s["nome"], "ROSDINA");
    }
  EXPECT_EQ(in_ritardo, 1u);
  // The impossible pair is the note `scenario build` gives, on ROSDINA's record.
  const json& d = e.costruzione["diagnostiche"];
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["gravita"], "nota");
  EXPECT_EQ(d[0]["tipo"], "orario_impossibile");
  for (const json& s : e.immagine->elementi["stazioni"])
    if (s["nome"] == "ROSDINA") {
      EXPECT_EQ(d[0]["riga"], s["sorgente"]["riga"]);
    }
}

// A build with a failure code has its picture but no run, and says why.
TEST(Anteprima, SenzaCorsaConUnCodiceDiErrore) {
  cartella_prova c;
  std::string servizio = testo_documento(righe_treno());
  const size_t i = servizio.find("stazione,");
  ASSERT_NE(i, std::string::npos);
  // The first station's position "0" becomes "0x".
  servizio.insert(servizio.find_first_not_of("0123456789", servizio.find_first_of("0123456789", i)), "x");
  const esito_anteprima e = costruisci_anteprima(sorgenti_in(c, testo_documento(righe_linea()), servizio), 3);
  EXPECT_EQ(e.costruzione["esito"], "codice");
  EXPECT_EQ(e.costruzione["avviata"], true);
  ASSERT_TRUE(e.immagine);
  const json& m = e.immagine->elementi["moto"];
  EXPECT_FALSE(m["analizzato"]);
  EXPECT_FALSE(m["perche_no"].get<std::string>().empty());
  EXPECT_FALSE(m.contains("con_fermate"));
}

// A plan of the longest route, a million metres winding slowly: the points
// the page receives for a view.
struct pianta_lunga {
  immagine_costruzione im;
  static constexpr int32_t l = 1'000'000;
  pianta_lunga() {
    im.s.tracciato.emplace(l);
    for (int32_t m = 0; m <= l; ++m) im.s.tracciato->imposta_doppio(m, m * 0.6, 3000 * std::sin(m / 4000.0));
    im.metri = std::pair{0, l};
  }
  double x(int32_t m) const { return im.s.tracciato->x(m); }
  double y(int32_t m) const { return im.s.tracciato->y(m); }
};

const pianta_lunga& lunga() {
  static const pianta_lunga p;
  return p;
}

TEST(Anteprima, PiantaDiradataAllaVista) {
  const pianta_lunga& p = lunga();
  struct caso {
    const char* cosa;
    vista_pianta v;
    size_t al_massimo;
  };
  const caso casi[] = {
      {"tutta la linea su 1400 pixel", {-1000, -4000, 601000, 4000, 0.5 * 602000 / 1400}, 20000},
      {"due chilometri a metà", {299000, -3500, 301000, 3500, 0.05}, 6000},
      {"tutta la linea al millimetro: il limite", {-1000, -4000, 601000, 4000, 0.001}, massimo_punti + 3},
  };
  for (const caso& k : casi) {
    const json r = pianta_diradata(p.im, k.v);
    size_t punti = 0;
    const double tolleranza = r["tolleranza"];
    EXPECT_GE(tolleranza, k.v.tolleranza) << k.cosa;
    for (const json& tratto : r["tratti"]) {
      punti += tratto.size() / 3;
      // Every metre between two kept ones lies within the tolerance of the
      // one kept before it, and the kept ones follow the route in order.
      for (size_t i = 0; i + 3 < tratto.size(); i += 3) {
        const int32_t da = tratto[i], a = tratto[i + 3];
        ASSERT_LT(da, a) << k.cosa;
        for (int32_t m = da + 1; m < a; ++m)
          ASSERT_LT(std::hypot(p.x(m) - p.x(da), p.y(m) - p.y(da)), tolleranza + 0.01) << k.cosa << " metro " << m;
      }
    }
    EXPECT_LE(punti, k.al_massimo) << k.cosa;
    EXPECT_GT(punti, 10u) << k.cosa;
  }
}

TEST(Anteprima, PiantaDiUnaVistaStretta) {
  const pianta_lunga& p = lunga();
  // x from 300 km to 301 km: metres 500000 to 501667 of the route.
  const json r = pianta_diradata(p.im, {300000, -3500, 301000, 3500, 0.1});
  ASSERT_EQ(r["tratti"].size(), 1u);
  const json& t = r["tratti"][0];
  EXPECT_EQ(r["da"], 500000);
  EXPECT_EQ(r["a"], 501666);
  // The line reaches both edges: the metre before the view and the one after.
  EXPECT_EQ(t[0], 499999);
  EXPECT_EQ(t[t.size() - 3], 501667);
  // A view the track never enters.
  EXPECT_TRUE(pianta_diradata(p.im, {0, 5000, 100, 6000, 1})["tratti"].empty());
}

}  // namespace

// Several services over one line, built together: each train's picture is a
// build of its service alone, byte for byte, over the one alignment they
// share; a train stopped by a fatal check has none and leaves the others
// theirs; the warnings between services reach the trains they concern; the
// chart holds every train's run on one clock.
TEST(Anteprima, TreniSullaStessaLinea) {
  cartella_prova c;
  const std::string un_ora_dopo = cambia(cambia(servizio_prova_build, "21,39", "22,39"), "21,49", "22,49");
  const std::string rinominata = cambia(un_ora_dopo, "ROSDINA\n", "ROSDINA NUOVA\n");
  const std::string fatale =
      cambia(servizio_prova_build, "[codici]\n", "segnale,    0,   1, 4, 0,  0, 0,    0,  0,0,0, 0\n[codici]\n");
  richiesta_costruzione r;
  r.linea = c.percorso / "Prova_linea.txt";
  r.nome_linea = "Prova";
  scrivi_file_nuovo(r.linea, linea_prova_build);
  for (const auto& [treno, testo] : {std::pair{"10", servizio_prova_build}, {"20", rinominata}, {"30", fatale}}) {
    const std::filesystem::path p = c.percorso / ("Prova_" + std::string(treno) + "-.txt");
    scrivi_file_nuovo(p, testo);
    r.treni.push_back({p, std::nullopt, treno});
  }
  const std::vector<esito_anteprima> e = costruisci_anteprima_treni(r, 4);
  ASSERT_EQ(e.size(), 3u);
  const char* esiti[] = {"riuscita", "riuscita", "fatale"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(e[i].treno, r.treni[i].numero_treno);
    EXPECT_EQ(e[i].numero, 4);
    EXPECT_EQ(e[i].costruzione["treno"], r.treni[i].numero_treno);
    EXPECT_EQ(e[i].costruzione["servizio"], "Prova_" + r.treni[i].numero_treno + "-.txt");
    EXPECT_EQ(e[i].costruzione["esito"], esiti[i]) << i;
  }
  ASSERT_TRUE(e[0].immagine && e[1].immagine);
  EXPECT_FALSE(e[2].immagine);
  EXPECT_EQ(e[0].immagine->tracciato_linea, e[1].immagine->tracciato_linea);
  ASSERT_TRUE(e[0].immagine->tracciato_linea);

  // Train 20 as a build of its service alone gives it.
  richiesta_costruzione sola;
  sola.linea = r.linea;
  sola.servizio = r.treni[1].servizio;
  sola.nome_linea = "Prova";
  sola.numero_treno = "20";
  const esito_anteprima da_solo = costruisci_anteprima(sola, 1);
  ASSERT_TRUE(da_solo.immagine);
  for (const char* quale : {"allineamento", "scenario", "celle"}) {
    const std::optional<file_binario> a = file_binario_di(*e[1].immagine, quale),
                                      b = file_binario_di(*da_solo.immagine, quale);
    ASSERT_TRUE(a && b) << quale;
    EXPECT_EQ(a->nome, b->nome) << quale;
    EXPECT_TRUE(a->byte == b->byte) << quale;
  }
  EXPECT_EQ(e[1].immagine->elementi["stazioni"], da_solo.immagine->elementi["stazioni"]);
  EXPECT_EQ(e[1].immagine->elementi["estensione"], da_solo.immagine->elementi["estensione"]);
  EXPECT_EQ(pianta_diradata(*e[1].immagine, {-1e9, -1e9, 1e9, 1e9, 5})["tratti"],
            pianta_diradata(*da_solo.immagine, {-1e9, -1e9, 1e9, 1e9, 5})["tratti"]);

  // ROSDINA renamed in 20: a warning between services in 10 and in 20, none
  // alone; the fatal check only in 30.
  const auto tipi = [](const esito_anteprima& x) {
    std::vector<std::string> t;
    for (const json& d : x.costruzione["diagnostiche"]) t.push_back(d.value("tipo", ""));
    return t;
  };
  for (size_t i : {0, 1}) {
    const std::vector<std::string> t = tipi(e[i]);
    EXPECT_NE(std::find(t.begin(), t.end(), "stazione_altro_nome"), t.end()) << i;
  }
  const std::vector<std::string> t_solo = tipi(da_solo), t_fatale = tipi(e[2]);
  EXPECT_EQ(std::find(t_solo.begin(), t_solo.end(), "stazione_altro_nome"), t_solo.end());
  EXPECT_NE(std::find(t_fatale.begin(), t_fatale.end(), "controllo_fatale"), t_fatale.end());

  // The chart: every train, the runs on one clock an hour apart.
  const json g = treni_del_grafico({&e[0], &e[1], &e[2]}, {e[0].immagine.get(), e[1].immagine.get(), nullptr});
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0]["corsa"], e[0].immagine->elementi["moto"]["con_fermate"]);
  ASSERT_TRUE(g[1]["corsa"].is_array());
  EXPECT_NEAR(g[1]["partenza"].get<double>() - g[0]["partenza"].get<double>(), 3600, 0.2);
  // CORVIGNASCO, at position 0, leaves at 21:39.
  EXPECT_NEAR(g[0]["partenza"].get<double>(), 21 * 3600 + 39 * 60, 0.2);
  EXPECT_EQ(g[2]["esito"], "fatale");
  EXPECT_TRUE(g[2]["corsa"].is_null());
  EXPECT_TRUE(g[2]["immagine"].is_null());
  EXPECT_GE(g[2]["errori"].get<int>(), 1);
  // A train whose picture is of an earlier build: its run is that one's, out of date.
  const json vecchia = treni_del_grafico({&e[0]}, {da_solo.immagine.get()});
  EXPECT_EQ(vecchia[0]["immagine"], 1);
  EXPECT_EQ(vecchia[0]["superata"], true);
  const json d = json::parse(documento_stato(e[1], e[1].immagine.get(), g));
  EXPECT_EQ(d["treno"], "20");
  EXPECT_EQ(d["treni"], g);
  EXPECT_EQ(d["immagine"]["riassunto"]["treno"], "20");
  EXPECT_FALSE(json::parse(documento_stato(e[1], e[1].immagine.get())).contains("treni"));
}

// What keeps the sources from being read, or stops the line, is every
// train's, and none has a picture; a service unreadable is its train's alone.
TEST(Anteprima, TreniConLaLineaGuasta) {
  cartella_prova c;
  richiesta_costruzione r;
  r.linea = c.percorso / "Prova_linea.txt";
  r.nome_linea = "Prova";
  r.testo_linea = linea_prova_build;
  for (const char* treno : {"10", "20"})
    r.treni.push_back({c.percorso / ("Prova_" + std::string(treno) + "-.txt"), servizio_prova_build, treno});
  for (const std::optional<std::string>& guasto :
       {std::optional<std::string>("la sorgente non si legge"), std::optional<std::string>()}) {
    richiesta_costruzione q = r;
    if (!guasto) q.testo_linea = "[generale]\r\n";  // a line without cells
    const std::vector<esito_anteprima> e = costruisci_anteprima_treni(q, 2, guasto);
    ASSERT_EQ(e.size(), 2u);
    for (const esito_anteprima& t : e) {
      EXPECT_EQ(t.costruzione["esito"], "guasto") << t.treno;
      EXPECT_FALSE(t.immagine) << t.treno;
      EXPECT_FALSE(t.costruzione["diagnostiche"].empty()) << t.treno;
      if (guasto) {
        EXPECT_NE(t.costruzione["diagnostiche"].dump().find(*guasto), std::string::npos);
      }
    }
  }
  // A service that could not be read fails alone; the other is built as ever.
  const std::vector<esito_anteprima> e = costruisci_anteprima_treni(r, 3, std::nullopt, {"manca Prova_10-.txt", {}});
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].costruzione["esito"], "guasto");
  EXPECT_FALSE(e[0].immagine);
  EXPECT_NE(e[0].costruzione["diagnostiche"].dump().find("manca Prova_10-.txt"), std::string::npos);
  EXPECT_EQ(e[1].costruzione["esito"], "riuscita");
  EXPECT_EQ(e[1].treno, "20");
  ASSERT_TRUE(e[1].immagine);
  EXPECT_TRUE(e[1].immagine->tracciato_linea);
}

#include "route/elementi_percorso.h"

#include <gtest/gtest.h>

#include "compaction/memo_montagna.h"
#include "compaction/percorso_prova.h"

namespace {

std::array<voce, numero_voci> con_riferimenti(voce r81, voce r82, voce r83) {
  std::array<voce, numero_voci> v{};
  v[81] = r81, v[82] = r82, v[83] = r83;
  return v;
}

voce riferimento(int32_t inizio, int32_t valore, int32_t indicatore = 0) {
  voce v;
  v.numero_1 = inizio, v.numero_2 = valore, v.numero_3 = indicatore;
  return v;
}

TEST(ElementiPercorso, ChilometroDalRiferimentoInVigore) {
  // The embedded route after ordering: km 0 at position 1500, 90.1 at the start.
  const auto incorporati = con_riferimenti(riferimento(1500, -1500), riferimento(0, 90100, 1), riferimento(0, 0));
  const auto nessuno = con_riferimenti({}, {}, {});
  const auto oltre = con_riferimenti(riferimento(9000, 100), riferimento(5000, 20000), {});
  struct caso {
    const std::array<voce, numero_voci>* voci;
    double posizione, km;
  } casi[] = {
      {&incorporati, 0, 90100},       {&incorporati, 1499, 91599}, {&incorporati, 1500, 0},
      {&incorporati, 102250, 100750}, {&incorporati, -350, 89750}, {&nessuno, 777, 777},
      {&oltre, 4000, 24000},          {&oltre, 8999, 28999},       {&oltre, 9000, 9100},
  };
  for (const caso& k : casi) EXPECT_EQ(chilometro(*k.voci, k.posizione), k.km) << k.posizione;
}

TEST(ElementiPercorso, TestiDiChilometriEOrari) {
  EXPECT_EQ(testo_chilometro(12400), "12+400");
  EXPECT_EQ(testo_chilometro(90100), "90+100");
  EXPECT_EQ(testo_chilometro(-350), "-0+350");
  EXPECT_EQ(testo_chilometro(999.6), "1+000");
  EXPECT_EQ(testo_orario(77940), "21:39:00");
  EXPECT_EQ(testo_orario(90000), "25:00:00");
  EXPECT_EQ(testo_orario(-61), "-00:01:01");
}

// Stations fill records 1 upward and boards 80 downward; where they meet the
// board records (a text and nothing else) end the stations.
TEST(ElementiPercorso, StazioniECartelliSiIncontrano) {
  std::array<voce, numero_voci> v{};
  for (int r = 1; r <= 40; ++r) v[r].numero_3 = r * 1000, v[r].testo = "S";
  for (int r = 80; r >= 41; --r) v[r].testo = "cartello";
  EXPECT_EQ(record_stazioni(v).size(), 40u);
  EXPECT_EQ(record_cartelli(v).size(), 40u);
  EXPECT_EQ(record_cartelli(v).back(), 41);
  v[3] = voce{};
  EXPECT_EQ(record_stazioni(v), (std::vector<int>{1, 2}));
}

TEST(ElementiPercorso, RallentamentoConAvvisoEAvvicinamento) {
  std::vector<cella> c(240);
  c[205] = {tipo::inizio_rallentamento, 50, 7, 1};
  c[213] = {tipo::fine_rallentamento, 50, 7, 1};
  c[181] = {tipo::avviso_rallentamento, 50, 7};
  for (int j = 0; j < 4; ++j) c[180 - j] = {tipo::avvicinamento_rallentamento, int16_t(j + 1)};
  c[230] = {tipo::inizio_rallentamento, 30};  // start and end in one cell, x <= 1500 has no warning
  const std::vector<rallentamento_letto> r = rallentamenti_di(c);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].fine, 213u);
  EXPECT_EQ(r[0].avviso, 181u);
  EXPECT_EQ(r[0].avvicinamenti, 4);
  EXPECT_EQ(r[0].velocita, 50);
  EXPECT_EQ(r[0].d_v, 7);
  EXPECT_EQ(r[0].f_tt, 1);
  EXPECT_FALSE(r[1].fine);
  EXPECT_FALSE(r[1].avviso);
}

TEST(ElementiPercorso, GallerieECambiDiProfilo) {
  std::vector<cella> c(10);
  for (int i : {2, 3, 4}) c[i].galleria = 1;
  c[5].galleria = 3;
  for (int i = 0; i < 7; ++i) c[i].limite_velocita = i < 3 ? 16 : 27;
  const std::vector<tratto_galleria> g = gallerie_di(c);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].prima, 2u);
  EXPECT_EQ(g[0].ultima, 4u);
  EXPECT_EQ(g[1].galleria, 3);
  const std::vector<cambio_profilo> v = cambi_di(c, &cella::limite_velocita);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].cella, 3u);
  EXPECT_EQ(v[1].valore, 27);
  EXPECT_EQ(v[2].cella, 7u);
  EXPECT_EQ(v[2].valore, 0);
}

// Each drawn run of tunnel goes to the tunnel that wrote its cells last: the
// tunnel lists' entry, which is the rank of its record in the line description.
TEST(ElementiPercorso, GallerieConLaLoroMontagna) {
  stato_scenario s = percorso_prova(400);
  memo_montagna(s, 1000, 2000, 11);   // 1: cells 20..39
  memo_montagna(s, 2000, 3000, 2);    // 2: starts at 1's end, takes kind 3: cells 40..59
  memo_montagna(s, 4000, 5000, 3);    // 3: cells 80..99, kind 3
  memo_montagna(s, 5000, 5500, 3);    // 4: touches 3 with its kind: one run of cells, two records
  memo_montagna(s, 7000, 9000, 1);    // 5: cells 140..179, cut through by 6
  memo_montagna(s, 7500, 8000, 4);    // 6: starts before 5 ends, so kind 3: cells 150..159
  memo_montagna(s, 10000, 11000, 1);  // 7: covered wholly by 8
  memo_montagna(s, 10000, 11000, 2);  // 8: starts before 7's end: kind 3
  memo_montagna(s, 12000, 12500, 0);  // 9: kind 0, no tunnel
  memo_montagna(s, 19800, 30000, 1);  // 10: runs past the last cell, 396..400
  struct atteso {
    size_t prima, ultima;
    uint8_t galleria;
    int montagna;
  } attesi[] = {{20, 39, 1, 1},   {40, 59, 3, 2},   {80, 99, 3, 3},   {100, 109, 3, 4}, {140, 149, 1, 5},
                {150, 159, 3, 6}, {160, 179, 1, 5}, {200, 219, 3, 8}, {396, 400, 1, 10}};
  const std::vector<tratto_montagna> g = gallerie_per_montagna(s);
  ASSERT_EQ(g.size(), std::size(attesi));
  for (size_t i = 0; i < g.size(); ++i) {
    EXPECT_EQ(g[i].tratto.prima, attesi[i].prima) << i;
    EXPECT_EQ(g[i].tratto.ultima, attesi[i].ultima) << i;
    EXPECT_EQ(g[i].tratto.galleria, attesi[i].galleria) << i;
    EXPECT_EQ(g[i].montagna, attesi[i].montagna) << i;
  }
  // Cells of tunnel kind that no tunnel of the lists wrote go with none.
  s.celle[300].galleria = 2;
  const std::vector<tratto_montagna> h = gallerie_per_montagna(s);
  ASSERT_EQ(h.size(), g.size() + 1);
  EXPECT_EQ(h[8].tratto.prima, 300u);
  EXPECT_EQ(h[8].montagna, 0);
}

}  // namespace

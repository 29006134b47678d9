#include "compaction/profili_servizio.h"

#include <gtest/gtest.h>

#include "core/guasti.h"

#include <stdexcept>
#include <vector>

#include "compaction/percorso_prova.h"

namespace {

std::vector<int> velocita(const stato_scenario& s) {
  std::vector<int> v;
  for (const cella& c : s.celle) v.push_back(c.limite_velocita);
  return v;
}

std::vector<int> aderenze(const stato_scenario& s) {
  std::vector<int> v;
  for (const cella& c : s.celle) v.push_back(c.aderenza_cella);
  return v;
}

TEST(ProfiliServizio, PassoDiVelocita) {
  EXPECT_EQ(passo_velocita(80), 16);
  EXPECT_EQ(passo_velocita(135), 27);
  EXPECT_EQ(passo_velocita(12), 2);
  EXPECT_EQ(passo_velocita(13), 3);
  EXPECT_EQ(passo_velocita(-2), 0);
  EXPECT_EQ(passo_velocita(1277), 255);
  EXPECT_THROW(passo_velocita(1278), guasto_dati);
  EXPECT_THROW(passo_velocita(1280), guasto_dati);
  EXPECT_THROW(passo_velocita(-3), guasto_dati);
}

// Three records at cells 0, 3 and 3, then the completion, on cells 0 to 9:
// the first writes nothing, the third writes one cell with the second's value,
// the completion stops before P - 2.
TEST(ProfiliServizio, RecordECompletamento) {
  stato_scenario s = percorso_prova(9);
  profilo_servizio p;
  for (const auto& [n, valore] : {std::pair{0, 80}, {3, 135}, {3, 100}}) {
    avanza_velocita(s, p, n);
    p.corrente = valore;
  }
  EXPECT_EQ(velocita(s), (std::vector<int>{16, 16, 16, 27, 0, 0, 0, 0, 0, 0}));
  completa_velocita(s, p);
  EXPECT_EQ(velocita(s), (std::vector<int>{16, 16, 16, 27, 20, 20, 20, 0, 0, 0}));
  EXPECT_EQ(p.indice, 7);
}

// Records piling up at the end of the route: speed never writes cell P,
// adhesion writes it but nothing beyond, and the completions stay inside.
TEST(ProfiliServizio, MaiOltreLUltimaCella) {
  stato_scenario s = percorso_prova(5);
  profilo_servizio v, a;
  v.corrente = 100;
  a.corrente = 300;  // adhesion keeps the low 8 bits: 44
  for (int volta = 0; volta < 8; ++volta) {
    avanza_velocita(s, v, 3);
    avanza_aderenza(s, a, 3);
  }
  EXPECT_EQ(velocita(s), (std::vector<int>{20, 20, 20, 20, 20, 0}));
  EXPECT_EQ(aderenze(s), (std::vector<int>{44, 44, 44, 44, 44, 44}));
  completa_velocita(s, v);
  completa_aderenza(s, a);
  EXPECT_EQ(velocita(s), (std::vector<int>{20, 20, 20, 20, 20, 20}));
  EXPECT_EQ(aderenze(s), (std::vector<int>{44, 44, 44, 44, 44, 44}));
}

TEST(ProfiliServizio, PassoFuoriMisuraSoloQuandoRiempie) {
  stato_scenario s = percorso_prova(9);
  profilo_servizio p;
  p.corrente = 1280;
  EXPECT_NO_THROW(avanza_velocita(s, p, 0));
  EXPECT_THROW(avanza_velocita(s, p, 4), guasto_dati);
  EXPECT_THROW(completa_velocita(s, p), guasto_dati);
  EXPECT_EQ(velocita(s), std::vector<int>(10, 0));
}

}  // namespace

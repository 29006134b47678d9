#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/documenti.h"
#include "documents/documento_prova.h"

namespace {

std::vector<std::string> righe_ordine_scritte() {
  return righe_di(byte_scritti(dati_rallentamenti, "Corvignasco_Tirlo_2604_rallentamenti.txt"));
}

TEST(DatiRallentamenti, FormaDellOrdine) {
  const auto righe = righe_ordine_scritte();
  ASSERT_EQ(righe.size(), 46u);
  EXPECT_EQ(righe[0], "");
  EXPECT_EQ(righe[45], "     i giorni esclusi i seguenti:.........");
  const std::vector<size_t> barre = {1, 5, 34, 47, 58, 68, 81};
  for (size_t n = 9; n <= 39; ++n) {
    EXPECT_EQ(righe[n - 1].size(), 82u) << "line " << n;
    EXPECT_EQ(colonne_barre(righe[n - 1]), barre) << "line " << n << ": " << righe[n - 1];
  }
  EXPECT_EQ(righe[14], " |   |                            |            |          |         |            |");
  for (size_t n = 16; n <= 38; ++n) EXPECT_EQ(righe[n - 1], righe[14]) << "line " << n;
  EXPECT_EQ(righe[38], righe[11]) << "closing rule = heading rule";
}

// Rows 1 and 2 carry the service's two restrictions in its order: speed,
// length, and the whole kilometre of the start, (position - 1500) / 1000.
TEST(DatiRallentamenti, RestrizioniDelServizio) {
  const auto servizio = record_di(righe_treno(), "rallentamento");
  ASSERT_EQ(servizio.size(), 2u) << "the service description must hold its 2 restrictions";
  const auto righe = righe_ordine_scritte();
  ASSERT_EQ(righe.size(), 46u);
  for (size_t i = 0; i < 2; ++i) {
    const std::string& riga = righe[12 + i];
    ASSERT_GE(servizio[i].size(), 4u);
    const int x = std::stoi(servizio[i][1]);
    EXPECT_EQ(senza_spazi(riga.substr(35, 12)), std::to_string((x - 1500) / 1000)) << riga;
    EXPECT_EQ(senza_spazi(riga.substr(48, 10)), servizio[i][2]) << riga;
    EXPECT_EQ(senza_spazi(riga.substr(59, 9)), servizio[i][3]) << riga;
  }
}

}  // namespace

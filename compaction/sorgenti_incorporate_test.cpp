// The two embedded text sources compiled together, as the tool does at
// start-up: every record must be accepted and every feature keep its cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compaction/memorizza_percorso.h"
#include "documents/documenti.h"
#include "documents/documento_prova.h"
#include "test_support/cartella_prova.h"

namespace {

std::ptrdiff_t celle_di_tipo(const stato_scenario& s, uint8_t t) {
  return std::count_if(s.celle.begin(), s.celle.end(), [t](const cella& c) { return c.tipo_cella == t; });
}

TEST(SorgentiIncorporate, LoScenarioSiCompilaSenzaCodice) {
  cartella_prova c;
  stato_scenario s;
  imposta_identita(s);
  s.cartella = c.percorso;
  scrivi_documenti(s);
  ASSERT_NO_THROW(memorizza_percorso(s, 1));
  EXPECT_EQ(s.codice_errore, 0) << "at position " << s.posizione_errore;
  ASSERT_EQ(s.celle.size(), 2201u);

  // 56 board texts in records 80 down to 25; the 22 stations below them.
  const auto cartelli = record_di(righe_linea(), "cartello_indicatore");
  ASSERT_EQ(cartelli.size(), 56u);
  for (size_t i = 0; i < cartelli.size(); ++i) EXPECT_EQ(s.voci[80 - i].testo, cartelli[i][2]) << "record " << 80 - i;
  EXPECT_EQ(s.voci[24].testo, "");
  const auto stazioni = record_di(righe_treno(), "stazione");
  ASSERT_EQ(stazioni.size(), 22u);
  for (size_t r = 1; r <= 22; ++r) EXPECT_EQ(s.voci[r].testo, stazioni[r - 1][17]) << "record " << r;
  EXPECT_EQ(s.voci[23].testo, "");

  // No feature lost its cell to a later one: a station cell marks without
  // looking, so a board under it would vanish without a failure code.
  EXPECT_EQ(celle_di_tipo(s, tipo::cartello), 56);
  EXPECT_EQ(celle_di_tipo(s, tipo::indicatore_v_max), 10);
  EXPECT_EQ(celle_di_tipo(s, tipo::stazione), 10);
  EXPECT_EQ(celle_di_tipo(s, tipo::segnale), 40);
  EXPECT_EQ(celle_di_tipo(s, tipo::inizio_rallentamento), 2);
  EXPECT_EQ(celle_di_tipo(s, tipo::fine_rallentamento), 2);
}

}  // namespace

#include "compaction/memo_indicatori_v_max.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/guasti.h"
#include "core/codici_errore.h"
#include "compaction/percorso_prova.h"

namespace {

TEST(MemoIndicatoriVMax, ParoleImpaccate) {
  stato_scenario s = percorso_prova(100);
  memo_indicatori_v_max(s, 1550, 125, 135, 135, 0, 0, 0, 0, 0);
  const cella& c = s.celle[32];
  EXPECT_EQ(c.tipo_cella, tipo::indicatore_v_max);
  EXPECT_EQ(c.valore_1, 2500);
  EXPECT_EQ(c.valore_2, 2700);
  EXPECT_EQ(c.valore_3, 2700);
  EXPECT_EQ(c.valore_4, 0);
  EXPECT_EQ(s.codice_errore, 0);
  // Both groups: 20 x left plus right / 5 rounded; stripes 10 x left + right.
  memo_indicatori_v_max(s, 3000, 100, 90, 80, 2, 62, 63, -7, 3);
  const cella& d = s.celle[61];
  EXPECT_EQ(d.valore_1, 2012);  // 2012.4
  EXPECT_EQ(d.valore_2, 1813);  // 1812.6
  EXPECT_EQ(d.valore_3, 1599);  // 1598.6
  EXPECT_EQ(d.valore_4, 23);
}

TEST(MemoIndicatoriVMax, CellaDelCartello) {
  EXPECT_EQ(cella_cartello(1550), 32);
  EXPECT_EQ(cella_cartello(1525), 32);  // 31.5 to the even neighbour
  EXPECT_EQ(cella_cartello(1575), 32);  // 32.5 likewise
  EXPECT_EQ(cella_cartello(-75), 0);
  EXPECT_EQ(cella_cartello(-100), -1);
}

TEST(MemoIndicatoriVMax, CellaNonLibera) {
  stato_scenario s = percorso_prova(100);
  s.celle[32].tipo_cella = tipo::marca_galleria;
  memo_indicatori_v_max(s, 1525, 1, 1, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(s.celle[32].tipo_cella, tipo::indicatore_v_max);  // a tunnel marker counts as free
  memo_indicatori_v_max(s, 1575, 2, 2, 2, 0, 0, 0, 0, 0);
  EXPECT_EQ(s.codice_errore, codice::indicatore_occupato);
  EXPECT_EQ(s.celle[32].valore_1, 20);
}

TEST(MemoIndicatoriVMax, ParoleOltre16Bit) {
  stato_scenario s = percorso_prova(100);
  EXPECT_THROW(memo_indicatori_v_max(s, 1550, 1700, 1, 1, 0, 0, 0, 0, 0), guasto_dati);
  EXPECT_THROW(memo_indicatori_v_max(s, 2550, 1, 1, 1, 3276, 0, 0, 0, 8), guasto_dati);
  EXPECT_NO_THROW(memo_indicatori_v_max(s, 3550, 1, 1, 1, 3276, 0, 0, 0, 7));
  EXPECT_EQ(s.celle[72].valore_4, 32767);
  EXPECT_THROW(memo_indicatori_v_max(s, -100, 1, 1, 1, 0, 0, 0, 0, 0), guasto_dati);
  EXPECT_THROW(memo_indicatori_v_max(s, 5000, 1, 1, 1, 0, 0, 0, 0, 0), std::out_of_range);
}

}  // namespace

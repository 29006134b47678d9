#include "reader/esame_sorgenti.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "documents/documenti.h"

namespace {

long quanti(const esame_sorgente& e, specie_record s) {
  return std::count_if(e.record.begin(), e.record.end(), [s](const record_letto& r) { return r.specie == s; });
}

// The walk reads the tool's own sources into the records the loader stores.
TEST(EsameSorgenti, SorgentiIncorporate) {
  const std::string linea = testo_documento(righe_linea()), servizio = testo_documento(righe_treno());
  const esame_sorgente l = esamina_linea(linea, true), s = esamina_servizio(servizio);
  EXPECT_FALSE(l.guasto);
  EXPECT_FALSE(s.guasto);
  EXPECT_EQ(quanti(l, specie_record::cartello), 56);
  EXPECT_EQ(quanti(l, specie_record::indicatori_v_max), 10);
  EXPECT_EQ(quanti(s, specie_record::stazione), 22);
  EXPECT_EQ(quanti(s, specie_record::segnale), 40);
  EXPECT_EQ(quanti(s, specie_record::rallentamento), 2);
  for (const campo_ignorato& i : l.ignorati) EXPECT_EQ(i.testo.front(), '[') << i.testo;
  for (const campo_ignorato& i : s.ignorati) EXPECT_EQ(i.testo.front(), '[') << i.testo;
  EXPECT_EQ(esamina_linea(linea, false).record.size(), l.record.size() - quanti(l, specie_record::curva));

  // Fields found from their offsets: the keyword, and the name of a station.
  const record_letto& prima = *std::find_if(s.record.begin(), s.record.end(),
                                            [](const record_letto& r) { return r.specie == specie_record::stazione; });
  EXPECT_EQ(trova_campo(s, prima.campo_chiave).indice, -1);
  EXPECT_EQ(trova_campo(s, prima.valori[16].inizio).indice, 16);
  EXPECT_EQ(prima.valori[16].testo, "CORVIGNASCO");
  EXPECT_EQ(trova_campo(s, prima.campo_chiave + 1).record, nullptr);
}

// A read failure stops the walk at the field, with the record in hand.
TEST(EsameSorgenti, GuastoDelLettore) {
  const esame_sorgente e = esamina_servizio("[generale]\r\norologio, 21, 40000, 0\r\n[fine]\r\n");
  ASSERT_TRUE(e.guasto);
  EXPECT_EQ(e.guasto->campo, 26u);
  EXPECT_EQ(e.guasto->bersaglio, larghezza::intero_16);
  ASSERT_TRUE(e.guasto->in_corso);
  EXPECT_EQ(e.guasto->in_corso->specie, specie_record::orologio);
  EXPECT_EQ(e.guasto->in_corso->valori.size(), 1u);
}

}  // namespace

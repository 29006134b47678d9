#include "reader/esame_sorgenti.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "documents/documenti.h"

namespace {

std::ptrdiff_t quanti(const esame_sorgente& e, specie_record s) {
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

// Past a read failure the walk goes on from the next line, in the same
// section, and keeps what it finds there apart: further failures, the records
// after them, keyword fields that no test accepts.
TEST(EsameSorgenti, OltreIlGuastoRiprendeAllaRigaSeguente) {
  const esame_sorgente e = esamina_servizio(
      "[generale]\r\nvelocita, 0, 8x\r\nvelocita, 500, 80\r\nsabia, 3\r\n"
      "segnale, 900, 1, 4, +0, 0, 0, 0, 0, 0, 0, 0\r\naderenza, 0, 80\r\n[fine]\r\n");
  ASSERT_TRUE(e.guasto);
  EXPECT_EQ(e.guasto->in_corso->specie, specie_record::velocita);
  EXPECT_TRUE(e.record.empty());
  ASSERT_EQ(e.guasti_seguenti.size(), 1u);
  EXPECT_EQ(e.guasti_seguenti[0].in_corso->specie, specie_record::segnale);
  EXPECT_EQ(e.guasti_seguenti[0].in_corso->valori.size(), 3u);
  ASSERT_EQ(e.record_seguenti.size(), 2u);
  EXPECT_EQ(e.record_seguenti[0].specie, specie_record::velocita);
  EXPECT_EQ(e.record_seguenti[1].specie, specie_record::aderenza);
  const bool sabia = std::any_of(e.ignorati_seguenti.begin(), e.ignorati_seguenti.end(),
                                 [](const campo_ignorato& i) { return i.testo == "sabia"; });
  EXPECT_TRUE(sabia);
  EXPECT_EQ(intero_esame(e).record.size(), 2u);

  // In the general section of the line description.
  const esame_sorgente l = esamina_linea(
      "[generale]\r\nlunghezza percorso, 1.000\r\nsfondo uno, 3\r\n[fine]\r\npendenza, 0, 0\r\n[x]\r\n", false);
  ASSERT_TRUE(l.guasto);
  ASSERT_EQ(l.record_seguenti.size(), 2u);
  EXPECT_EQ(l.record_seguenti[0].specie, specie_record::sfondo_uno);
  EXPECT_EQ(l.record_seguenti[1].specie, specie_record::pendenza);
  // A failure before the general section ends the walk.
  EXPECT_TRUE(esamina_servizio("").guasti_seguenti.empty());
}

}  // namespace

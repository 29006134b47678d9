#include "reader/parole_linea.h"

#include <gtest/gtest.h>

namespace {

struct caso_parola {
  const char* riga;
  bool (*prova)(std::string_view);
  bool atteso;
};

TEST(ParoleLinea, ProveDeiRecord) {
  const caso_parola casi[] = {
      {"[generale]", e_inizio_generale, true},
      {"Sezione [GENERALE] della linea", e_inizio_generale, true},
      {"[curve]", e_fine_generale, true},
      {"[", e_fine_generale, false},
      {"-[curve]", e_fine_generale, false},
      {"x - [curve]", e_fine_generale, true},  // the hyphen is not at the start
      {"lunghezza percorso", e_lunghezza_percorso, true},
      {"LUNGHEZZA del PERCORSO", e_lunghezza_percorso, true},
      {"lunghezza", e_lunghezza_percorso, false},
      {"progressiva chilometrica uno", e_progressiva_uno, true},
      {"PROGRESSIVA chilometrica uno", e_progressiva_uno, false},
      {"progressiva chilometrica UNO", e_progressiva_uno, false},
      {"progressiva chilometrica due", e_progressiva_due, true},
      {"progressiva chilometrica tre", e_progressiva_tre, true},
      {"progressiva chilometrica tre", e_sfondo_tre, false},
      {"sfondo uno", e_sfondo_uno, true},
      {"Sfondo uno", e_sfondo_uno, false},
      {"sfondo due", e_sfondo_due, true},
      {"sfondo tre", e_sfondo_tre, true},
      {"ripetizione segnali 4 codici", e_ripetizione_segnali, true},
      {"Ripetizione segnali 4 codici", e_ripetizione_segnali, false},
      {"Pendenza", e_pendenza, true},
      {"CurvaS3", e_curva, true},
      {"MONTAGNA", e_montagna, true},
      {"indicatori_vmax", e_indicatori_v_max, true},
      {"indicatori vmax", e_indicatori_v_max, false},
      {"cartello_indicatore", e_cartello, true},
      {"indicatori_vmax", e_cartello, false},
      {"[indicazioni]", e_cartello, false},
      {"--------", e_separatore, true},
      {"a-b", e_separatore, true},
      {"pendenza", e_separatore, false},
  };
  for (const caso_parola& c : casi) EXPECT_EQ(c.prova(c.riga), c.atteso) << c.riga;
}

TEST(ParoleLinea, CodiciClasseELato) {
  EXPECT_EQ(numero_codici("ripetizione segnali 4 codici"), 4);
  EXPECT_EQ(numero_codici("ripetizione segnali 9 codici"), 9);
  EXPECT_EQ(numero_codici("ripetizione 9 segnali 4 codici"), 4);
  EXPECT_EQ(numero_codici("ripetizione segnali codici"), 0);
  EXPECT_EQ(classe_curva("curvas4"), 4);
  EXPECT_EQ(classe_curva("curvad43"), 3);  // the digits are tried from 1 up
  EXPECT_EQ(classe_curva("curva7"), 0);
  EXPECT_EQ(classe_curva("curvaS0"), 0);
  EXPECT_TRUE(curva_sinistra("curvas4"));
  EXPECT_TRUE(curva_sinistra("CURVAS3"));
  EXPECT_FALSE(curva_sinistra("curvad4"));
  EXPECT_FALSE(curva_sinistra("curva2"));
}

}  // namespace

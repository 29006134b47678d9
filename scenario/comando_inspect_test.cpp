// `scenario inspect` as a route author runs it: exit status, output, and the
// way back from JSON to the files.
#include <gtest/gtest.h>

#include <string>

#include "app/file_nuovo.h"
#include "scenario/comandi.h"
#include "scenario/comando_prova.h"
#include "scenario/scenario_prova.h"
#include "supporto_prove/cartella_prova.h"

namespace {

TEST(ComandoInspect, RiassuntoJsonERitorno) {
  const costruzione_prova& c = costruzione_incorporata();
  cartella_prova lavoro;
  const esito_comando r = esegui("inspect " + tra_apici(c.cartella.percorso), lavoro.percorso);
  EXPECT_EQ(r.stato, stato_uscita::riuscita) << r.errori;
  EXPECT_NE(r.uscita.find("Scenario Corvignasco_Tirlo, treno 2604"), std::string::npos);

  const esito_comando j = esegui("inspect --json " + tra_apici(c.cartella.percorso), lavoro.percorso);
  ASSERT_EQ(j.stato, stato_uscita::riuscita) << j.errori;
  scrivi_file_nuovo(lavoro.percorso / "scenario.json", j.uscita);
  const std::filesystem::path indietro = lavoro.percorso / "indietro";
  std::filesystem::create_directory(indietro);
  const esito_comando w = esegui("inspect --from-json " + tra_apici(lavoro.percorso / "scenario.json") + " -o " +
                                     tra_apici(indietro),
                                 lavoro.percorso);
  ASSERT_EQ(w.stato, stato_uscita::riuscita) << w.errori;
  EXPECT_EQ(leggi_file(indietro / "Corvignasco_Tirlo_linea.dat"), c.allineamento);
  EXPECT_EQ(leggi_file(indietro / "Corvignasco_Tirlo_2604.sim"), c.scenario);
  EXPECT_EQ(leggi_file(indietro / "Corvignasco_Tirlo_2604.dat"), c.celle);
}

TEST(ComandoInspect, FileGuastoOAssente) {
  const costruzione_prova& c = costruzione_incorporata();
  cartella_prova guasta;
  scrivi_file_nuovo(guasta.percorso / "Corvignasco_Tirlo_2604.sim", c.scenario);
  scrivi_file_nuovo(guasta.percorso / "Corvignasco_Tirlo_2604.dat", c.celle.substr(0, 20));
  cartella_prova lavoro;
  const esito_comando r = esegui("inspect " + tra_apici(guasta.percorso), lavoro.percorso);
  EXPECT_EQ(r.stato, stato_uscita::interrotta);
  EXPECT_NE(r.errori.find("scenario inspect: Corvignasco_Tirlo_2604.dat: il file finisce al byte 20, dentro la cella 1"),
            std::string::npos)
      << r.errori;
  EXPECT_TRUE(r.uscita.empty());
  const esito_comando a = esegui("inspect --train 9999 " + tra_apici(c.cartella.percorso), lavoro.percorso);
  EXPECT_EQ(a.stato, stato_uscita::interrotta);
  EXPECT_NE(a.errori.find("Corvignasco_Tirlo_9999.sim"), std::string::npos) << a.errori;
}

}  // namespace

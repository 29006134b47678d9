// `scenario plot` as a route author runs it.
#include <gtest/gtest.h>

#include <string>

#include "core/file_nuovo.h"
#include "scenario/common/comandi.h"
#include "scenario/common/esegui_prova.h"
#include "scenario/common/scenario_prova.h"
#include "test_support/cartella_prova.h"

namespace {

TEST(ComandoPlot, ScriveIlDisegno) {
  const costruzione_prova& c = costruzione_incorporata();
  cartella_prova lavoro;
  const risposta_comando r =
      esegui_scenario(lavoro.percorso, {"plot", c.cartella.percorso.string(), "-o", "t.svg"});
  ASSERT_EQ(r.stato, stato_uscita::riuscita) << r.errori;
  const std::string svg = leggi_file(lavoro.percorso / "t.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("id=\"linea\""), std::string::npos);
}

TEST(ComandoPlot, FileGuastoNessunDisegno) {
  const costruzione_prova& c = costruzione_incorporata();
  cartella_prova guasta;
  scrivi_file_nuovo(guasta.percorso / "Corvignasco_Tirlo_2604.sim", c.scenario);
  scrivi_file_nuovo(guasta.percorso / "Corvignasco_Tirlo_2604.dat", c.celle + "x");
  cartella_prova lavoro;
  const risposta_comando r =
      esegui_scenario(lavoro.percorso, {"plot", guasta.percorso.string(), "-o", "x.svg"});
  EXPECT_EQ(r.stato, stato_uscita::interrotta);
  EXPECT_NE(r.errori.find("scenario plot: Corvignasco_Tirlo_2604.dat: 1 byte in eccesso dal byte 33015"),
            std::string::npos)
      << r.errori;
  EXPECT_FALSE(std::filesystem::exists(lavoro.percorso / "x.svg"));
}

}  // namespace

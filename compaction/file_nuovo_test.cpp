#include "core/file_nuovo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/codici_errore.h"
#include "core/guasti.h"
#include "core/nomi_file.h"
#include "compaction/linea_prova.h"
#include "compaction/memorizza_dati.h"
#include "test_support/cartella_prova.h"

namespace {

TEST(FileNuovo, LeggereUnaCartellaEUnGuastoCheLaNomina) {
  cartella_prova c;
  std::filesystem::create_directory(c.percorso / "sorgente.txt");
  try {
    leggi_file(c.percorso / "sorgente.txt");
    FAIL() << "a folder is not a file to read";
  } catch (const guasto_esecuzione& e) {
    EXPECT_NE(std::string(e.what()).find("sorgente.txt"), std::string::npos) << e.what();
  }
}

// A folder where the service description should be is not a source: the
// loader's failure path (code 25) deletes sources, never folders, empty or not.
TEST(FileNuovo, UnaCartellaAlPostoDelServizioResta) {
  linea_prova p;
  p.scrivi_linea(generale_prova + dati_prova);
  const auto servizio = percorso_in_cartella(p.s, nome_descrizione_servizio(p.s));
  std::filesystem::create_directory(servizio);
  memorizza_dati(p.s);
  EXPECT_EQ(p.s.codice_errore, codice::guasto_caricamento);
  EXPECT_TRUE(std::filesystem::is_directory(servizio));
  EXPECT_FALSE(p.c_e_linea());
}

}  // namespace

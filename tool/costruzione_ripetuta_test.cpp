// A build is the same whatever its folder held before: every file is written
// afresh, none is appended to, and nothing of an earlier run carries over.
#include <gtest/gtest.h>

#include <string>

#include "tool/costruzione_prova.h"

namespace {

// The six files of a good build, and nothing else.
contenuto_cartella sei_file() {
  std::vector<std::string> nomi = file_in_ordine();
  nomi.erase(nomi.begin(), nomi.begin() + 2);
  return scelti(nomi);
}

contenuto_cartella costruisci(const std::filesystem::path& cartella) {
  stato_scenario s = stato_in(cartella);
  const esito_costruzione e = esegui_costruzione(s);
  EXPECT_EQ(e.stato, uscita::riuscita) << e.messaggio;
  return contenuto(cartella);
}

TEST(CostruzioneRipetuta, DueVolteNellaStessaCartellaFileIdentici) {
  cartella_prova c;
  const contenuto_cartella prima = costruisci(c.percorso);
  EXPECT_EQ(differenze(prima, sei_file()), "");
  EXPECT_EQ(differenze(costruisci(c.percorso), prima), "");
}

// The folder of an earlier run that was cut short after the documents: its
// six files and the two sources still there. Once as they were written, once
// each with a tail of bytes behind, as a longer file of an older run would
// be: neither may show through.
TEST(CostruzioneRipetuta, CartellaPienaComeCartellaVuota) {
  for (const std::string& coda : {std::string(), std::string(1000, '\x7f')}) {
    SCOPED_TRACE(coda.empty() ? "earlier files as written" : "earlier files 1000 bytes longer");
    cartella_prova c;
    contenuto_cartella vecchi = corsa_buona();
    for (auto& [nome, byte] : vecchi) byte += coda;
    deponi(c.percorso, vecchi);
    EXPECT_EQ(differenze(costruisci(c.percorso), sei_file()), "");
  }
}

}  // namespace

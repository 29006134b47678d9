#include "compaction/codici_gara.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"
#include "compaction/controllo_coerenza.h"
#include "compaction/costanti_gara.h"
#include "format/file_binari.h"
#include "test_support/cartella_prova.h"

namespace {

stato_scenario con_identita(const std::string& treno, const std::string& linea) {
  stato_scenario s;
  s.voci[86].testo = treno;
  s.voci[85].testo = linea;
  s.celle.resize(201);
  return s;
}

std::pair<int32_t, int16_t> codici(const std::string& treno, const std::string& linea) {
  stato_scenario s = con_identita(treno, linea);
  return {codice_gara_st(s), codice_gara_og(s)};
}

// The sums over the first 25 bytes of `t`, computed apart from the code step.
std::pair<int32_t, int16_t> somme(const std::string& t) {
  int32_t st = 0, og = 0;
  for (size_t p = 1; p <= 25; ++p) {
    st += static_cast<int32_t>(p) * static_cast<unsigned char>(t.at(p - 1));
    og += static_cast<unsigned char>(t.at(p - 1));
  }
  return {st, static_cast<int16_t>(og)};
}

TEST(CodiciGara, CodiciDiQuestaCorsa) {
  // The simulator computes the same two values: they change only with the
  // identity or with the pad string it shares.
  stato_scenario s = con_identita("2604", "Corvignasco_Tirlo");
  EXPECT_EQ(codice_gara_st(s), 34763);
  EXPECT_EQ(s.riga, "2604corvignasco_tirlo" + std::string(stringa_riempimento));
  EXPECT_EQ(codice_gara_og(s), 2479);
  EXPECT_EQ(s.riga, "2604corvignasco_tirlo" + std::string(stringa_riempimento));
}

TEST(CodiciGara, MaiuscoleOrdineERiempimento) {
  EXPECT_EQ(codici("2604", "CORVIGNASCO_TIRLO"), codici("2604", "corvignasco_tirlo"));
  // Bytes outside A to Z keep their code: an accented letter counts as itself.
  EXPECT_EQ(codici("1", "\xC8").first, somme("1\xC8" + std::string(stringa_riempimento)).first);

  const auto avanti = codici("2604", "ab");
  const auto rovescio = codici("ab", "2604");
  EXPECT_NE(avanti.first, rovescio.first);
  EXPECT_EQ(avanti.second, rovescio.second);

  // 25 characters or more: the pad string does not count, and neither does
  // anything past the 25th character.
  const std::string lunga = "Linea_Molto_Lunga_Di_Prova";
  EXPECT_EQ(codici("12345", lunga.substr(0, 20)), somme("12345linea_molto_lunga_di"));
  EXPECT_EQ(codici("12345", lunga), somme("12345linea_molto_lunga_di"));
  // The largest sums fit their fields.
  EXPECT_EQ(codici(std::string(25, '\xFF'), ""), std::make_pair(int32_t{325 * 255}, int16_t{25 * 255}));
}

TEST(CodiciGara, MarcatoriECodiciNeiPostiRiservati) {
  stato_scenario s = con_identita("2604", "Corvignasco_Tirlo");
  memorizza_codici(s);
  EXPECT_EQ(s.voci[85].intero_1, marcatore_voce);
  EXPECT_EQ(s.celle[1].valore_1, marcatore_cella);
  EXPECT_EQ(s.voci[85].numero_4, 34763);
  EXPECT_EQ(s.celle[1].valore_2, 2479);
  EXPECT_EQ(s.riga.substr(0, 21), "2604corvignasco_tirlo");
}

TEST(CodiciGara, PostiRiservatiGiaPieni) {
  struct caso {
    const char* nome;
    void (*riempi)(stato_scenario&);
    const char* messaggio;
    bool marcatori_scritti;
  };
  const caso casi[] = {
      {"valore_1 della cella 1", [](stato_scenario& s) { s.celle[1].valore_1 = 1; }, " Errore n. 1250", false},
      {"intero_1 del record 85", [](stato_scenario& s) { s.voci[85].intero_1 = -1; }, " Errore n. 1250", false},
      {"valore_2 della cella 1", [](stato_scenario& s) { s.celle[1].valore_2 = 1; }, " Errore n. 1251", true},
      {"numero_4 del record 85", [](stato_scenario& s) { s.voci[85].numero_4 = 1; }, " Errore n. 1251", true},
  };
  for (const caso& c : casi) {
    stato_scenario s = con_identita("2604", "Corvignasco_Tirlo");
    c.riempi(s);
    try {
      memorizza_codici(s);
      ADD_FAILURE() << c.nome << ": accepted";
    } catch (const errore_fatale& e) {
      EXPECT_STREQ(e.what(), c.messaggio) << c.nome;
    }
    EXPECT_EQ(s.voci[85].intero_1 == marcatore_voce && s.celle[1].valore_1 == marcatore_cella, c.marcatori_scritti)
        << c.nome;
    EXPECT_TRUE(s.voci[85].numero_4 <= 1 && s.celle[1].valore_2 <= 1) << c.nome << ": no code stored";
  }
  stato_scenario senza_celle;
  EXPECT_THROW(memorizza_codici(senza_celle), guasto_esecuzione);
}

TEST(CodiciGara, ControlloFataleNonScriveFileBinari) {
  cartella_prova c;
  stato_scenario s = con_identita("2604", "Corvignasco_Tirlo");
  s.cartella = c.percorso;
  s.nome_linea = "Corvignasco_Tirlo";
  s.numero_treno = "2604";
  s.scrivi_tracciato = 1;
  s.tracciato.emplace(7050);
  s.celle[1].tipo_cella = tipo::cartello;  // a feature at the very start of the route
  s.celle[1].valore_1 = 80;
  scrivi_file_nuovo(c.percorso / nome_file_celle(s), "vecchio");
  // The driver's steps after the loader, in its order.
  EXPECT_THROW(
      {
        controllo_coerenza(s);
        memorizza_codici(s);
        scrivi_file_allineamento(s);
        scrivi_file_scenario(s);
        scrivi_file_celle(s);
      },
      errore_fatale);
  EXPECT_EQ(leggi_file(c.percorso / nome_file_celle(s)), "vecchio");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.percorso), {}), 1);
}

}  // namespace

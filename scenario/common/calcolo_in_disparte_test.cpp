#include "scenario/common/calcolo_in_disparte.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "compaction/memorizza_percorso.h"
#include "documents/documenti.h"
#include "documents/scrivi_documento.h"
#include "format/file_binari.h"
#include "scenario/common/sorgenti_prova.h"

namespace {

// A build with the alignment computed by the second thread (and, on a route
// long enough, the second half of its pages made present by a third): once
// it has ended, the same alignment file as a build in one thread. The
// embedded sources, and a route of 400 km whose last 394 km are straight.
// A computation given nothing ends at once.
TEST(CalcoloInDisparte, StessoAllineamentoDiUnSoloFilo) {
  std::string lunga = linea_prova_build;
  const size_t p = lunga.find("20000");
  ASSERT_NE(p, std::string::npos);
  lunga.replace(p, 5, "400000");
  for (const auto& [linea, servizio] : {std::pair{testo_documento(righe_linea()), testo_documento(righe_treno())},
                                        std::pair{lunga, servizio_prova_build}})
    for (int volta = 0; volta < 2; ++volta) {
      const compilazione uno = compila_in_memoria(linea, servizio, true);
      ASSERT_TRUE(uno.s.tracciato);
      calcolo_in_disparte c;
      compilazione due = compila_in_memoria(linea, servizio, true, nome_linea_scenario, numero_treno_scenario, &c);
      c.attendi();
      ASSERT_TRUE(due.s.tracciato);
      EXPECT_EQ(due.s.codice_errore, uno.s.codice_errore);
      EXPECT_TRUE(byte_allineamento(*due.s.tracciato) == byte_allineamento(*uno.s.tracciato));
    }
  calcolo_in_disparte vuoto;
  vuoto.attendi();
  vuoto.attendi();
}

}  // namespace

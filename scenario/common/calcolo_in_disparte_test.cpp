#include "scenario/common/calcolo_in_disparte.h"

#include <gtest/gtest.h>

#include <string>

#include "compaction/memorizza_percorso.h"
#include "documents/documenti.h"
#include "documents/scrivi_documento.h"
#include "format/file_binari.h"

namespace {

// The embedded sources built with the alignment computed by the second
// thread: once it has ended, the same alignment file as a build in one
// thread; and a computation given nothing ends at once.
TEST(CalcoloInDisparte, StessoAllineamentoDiUnSoloFilo) {
  const std::string linea = testo_documento(righe_linea()), servizio = testo_documento(righe_treno());
  const compilazione uno = compila_in_memoria(linea, servizio, true);
  ASSERT_TRUE(uno.s.tracciato);
  for (int volta = 0; volta < 3; ++volta) {
    calcolo_in_disparte c;
    compilazione due = compila_in_memoria(linea, servizio, true, nome_linea_scenario, numero_treno_scenario, &c);
    c.attendi();
    ASSERT_TRUE(due.s.tracciato);
    EXPECT_EQ(due.s.codice_errore, uno.s.codice_errore);
    EXPECT_EQ(byte_allineamento(*due.s.tracciato), byte_allineamento(*uno.s.tracciato));
  }
  calcolo_in_disparte vuoto;
  vuoto.attendi();
  vuoto.attendi();
}

}  // namespace

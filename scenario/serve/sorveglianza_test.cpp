#include "scenario/serve/sorveglianza.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/file_nuovo.h"
#include "test_support/cartella_prova.h"

namespace {

using orologio_prova = std::chrono::steady_clock;

// An author's editor that has opened the source to write it and not yet
// written a byte: the preview must wait for it, not build the text it is
// about to replace.
TEST(Sorveglianza, UnoScrittoreApertoDopoLaNostraLetturaTrattieneLaSorgente) {
  cartella_prova c;
  const std::filesystem::path f = c.percorso / "linea.txt";
  scrivi_file_nuovo(f, "[generale]\r\n");
  sorveglianza s;
  avvia_sorveglianza(s, {f});
  ASSERT_TRUE(leggi_ferme(s, std::chrono::milliseconds(2000)).has_value());

  // The watcher's read and the writer's open, one after the other, both
  // queued before the watcher reads its events: the two opens of the file
  // are alike and the kernel would merge them; the reader's close then
  // balanced the only open left, and the writer went unseen.
  const int lettore = open(f.c_str(), O_RDONLY | O_CLOEXEC);
  const int scrittore = open(f.c_str(), O_WRONLY | O_CLOEXEC);
  const auto aperto = orologio_prova::now();
  ASSERT_GE(lettore, 0);
  ASSERT_GE(scrittore, 0);
  close(lettore);
  // The writer's open is still outstanding, however long the machine took
  // to get here; within its wait the source is not read.
  const auto durante = leggi_ferme(s, std::chrono::milliseconds(100));
  EXPECT_EQ(s.aperture[0], 1);
  if (orologio_prova::now() - aperto < attesa_aperte / 2) {
    EXPECT_FALSE(durante.has_value());
  }

  // Once the writer is done, the source is read again.
  close(scrittore);
  const auto testi = leggi_ferme(s, std::chrono::milliseconds(2000));
  ASSERT_TRUE(testi.has_value());
  EXPECT_EQ((*testi)[0], "[generale]\r\n");
}

}  // namespace

// Test program of the platform layer: shows Form1 as the tool does, then the
// fatal-check message box, and ends when the box has been closed.
#include "tool/finestra.h"
#include "tool/piattaforma.h"

int main() {
  if (!apri_schermo()) return 3;
  mostra_finestra();
  mostra_messaggio(" Errore n. 1250");
  chiudi_finestra();
  termina_processo(2);
}

#include "tool/esito.h"

#include <exception>

#include "core/guasti.h"
#include "compaction/memorizza_percorso.h"

esito_costruzione esegui_costruzione(stato_scenario& s) {
  try {
    scrivi_documenti(s);
    memorizza_percorso(s, 1);
  } catch (const errore_fatale& e) {
    return {uscita::interrotta, e.what()};
  } catch (const std::exception& e) {
    return {uscita::interrotta, std::string("Errore di esecuzione: ") + e.what()};
  }
  return {s.codice_errore == 0 ? uscita::riuscita : uscita::codice_registrato, ""};
}

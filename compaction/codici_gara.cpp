#include "compaction/codici_gara.h"

#include "core/costanti.h"
#include "core/guasti.h"
#include "core/minuscole.h"
#include "compaction/costanti_gara.h"

namespace {

constexpr size_t caratteri_contati = 25;

// Forms the work string, stores it in `riga` and returns its first 25 bytes.
std::string_view stringa_di_lavoro(stato_scenario& s) {
  // Only A to Z are lowered, as the loader's keyword tests fold case; every
  // other byte of Windows-1252 keeps its code.
  std::string r = minuscolo(s.voci[record_voce::treno].testo + s.voci[record_voce::linea].testo);
  r += stringa_riempimento;
  s.riga = std::move(r);
  return std::string_view(s.riga).substr(0, caratteri_contati);
}

int32_t codice_carattere(char c) { return static_cast<unsigned char>(c); }

}  // namespace

int32_t codice_gara_st(stato_scenario& s) {
  const std::string_view t = stringa_di_lavoro(s);
  int32_t somma = 0;
  for (size_t p = 1; p <= t.size(); ++p) somma += static_cast<int32_t>(p) * codice_carattere(t[p - 1]);
  return somma;
}

int16_t codice_gara_og(stato_scenario& s) {
  int32_t somma = 0;
  for (char c : stringa_di_lavoro(s)) somma += codice_carattere(c);
  return static_cast<int16_t>(somma);  // at most 25 × 255
}

void memorizza_codici(stato_scenario& s) {
  if (s.celle.size() < 2) throw guasto_esecuzione("nessuna cella 1 per i marcatori e i codici dello scenario");
  voce& v = s.voci[record_voce::linea];
  cella& c = s.celle[1];
  if (v.intero_1 != 0 || c.valore_1 != 0) errore("1250");
  v.intero_1 = marcatore_voce;
  c.valore_1 = marcatore_cella;
  if (v.numero_4 != 0 || c.valore_2 != 0) errore("1251");
  v.numero_4 = codice_gara_st(s);
  c.valore_2 = codice_gara_og(s);
}

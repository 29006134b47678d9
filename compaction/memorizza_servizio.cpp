// The service half of the loader: reads the service description record by
// record, stores the train's general values and the stations in `voci`, writes
// the speed-limit and adhesion profiles and hands signals, restrictions and
// abbattimento markers to their placement steps.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/codici_errore.h"
#include "core/file_nuovo.h"
#include "core/nomi_file.h"
#include "core/arrotonda.h"
#include "compaction/caricamento.h"
#include "compaction/memo_abbattimento.h"
#include "compaction/memo_rallentamento.h"
#include "compaction/memo_segnale.h"
#include "compaction/memo_stazione.h"
#include "reader/parole_servizio.h"
#include "compaction/profili_servizio.h"
#include "reader/lettore_campi.h"

namespace {

// How a record leaves the record loop.
enum class esito {
  avanti,        // on with the next test or the next record
  fine_lettura,  // a range check failed: the end-of-file steps follow
  uscita,        // failure exit: the service file is deleted and the load ends
};

struct lettura_servizio {
  lettura_servizio(stato_scenario& stato, std::string contenuto, int32_t limite)
      : s(stato), lettore(std::move(contenuto)), limite_stazioni(limite) {}

  stato_scenario& s;
  lettore_campi lettore;
  // The record of `voci` that no station may reach: the next text board's.
  // Never above 80, so that stations stay clear of records 80 to 86.
  int32_t limite_stazioni;
  profilo_servizio velocita;
  profilo_servizio aderenza;
  int32_t numero_stazione = 1;
  size_t campo_chiave = 0;     // keyword field of the record being read
  size_t campo_posizione = 0;  // its position field
  std::optional<size_t> campo_guasto;  // field behind a run-time failure, when not the last one read
};

void localizza(lettura_servizio& l, size_t campo) {
  l.s.sorgente_errore = sorgente_servizio;
  l.s.campo_errore = campo;
}

void annota(lettura_servizio& l, int32_t codice_rilevato, size_t campo) {
  l.s.codice_errore = codice_rilevato;
  localizza(l, campo);
}

esito uscita_con(lettura_servizio& l, int32_t codice_rilevato, int32_t posizione, size_t campo) {
  annota(l, codice_rilevato, campo);
  l.s.posizione_errore = posizione;
  return esito::uscita;
}

esito fuori(lettura_servizio& l, int32_t posizione, size_t campo) {
  annota(l, codice::fuori_percorso, campo);
  l.s.posizione_errore = posizione;
  return esito::fine_lettura;
}

int32_t leggi(lettura_servizio& l, larghezza w) { return l.lettore.leggi_intero(w); }

int32_t leggi_posizione(lettura_servizio& l) {
  const int32_t p = leggi(l, larghezza::intero_32);
  l.campo_posizione = l.lettore.inizio_ultimo_campo();
  return p;
}

// The next keyword field into `riga`, passing over up to two separator fields.
// False at the end of the file: the last field of the file is not interpreted.
bool leggi_chiave(lettura_servizio& l) {
  if (l.lettore.fine_file()) return false;
  l.s.riga = l.lettore.leggi_testo();
  if (l.lettore.fine_file()) return false;
  for (int i = 0; i < 2; ++i) {
    if (!separatore(l.s.riga)) break;
    l.s.riga = l.lettore.leggi_testo();
    if (l.lettore.fine_file()) return false;
  }
  l.campo_chiave = l.lettore.inizio_ultimo_campo();
  return true;
}

// A profile fill that fails on its value points at the field that gave it.
template <typename F>
void riempi_profilo(lettura_servizio& l, const profilo_servizio& p, F riempi) {
  try {
    riempi();
  } catch (const std::range_error&) {
    l.campo_guasto = p.campo;
    throw;
  }
}

esito record_velocita(lettura_servizio& l) {
  const int32_t posizione = leggi_posizione(l);
  const int32_t velocita = leggi(l, larghezza::intero_32);
  const size_t campo_velocita = l.lettore.inizio_ultimo_campo();
  if (fuori_percorso(l.s, posizione, 100)) return fuori(l, posizione, l.campo_posizione);
  const int32_t n = arrotonda_32(posizione / 50.0);
  riempi_profilo(l, l.velocita, [&] { avanza_velocita(l.s, l.velocita, n); });
  l.velocita.corrente = velocita;
  l.velocita.campo = campo_velocita;
  return esito::avanti;
}

esito record_aderenza(lettura_servizio& l) {
  const int32_t posizione = leggi_posizione(l);
  const int32_t aderenza = leggi(l, larghezza::intero_32);
  const size_t campo_aderenza = l.lettore.inizio_ultimo_campo();
  if (fuori_percorso(l.s, posizione, 100)) return fuori(l, posizione, l.campo_posizione);
  avanza_aderenza(l.s, l.aderenza, arrotonda_32(posizione / 50.0));
  l.aderenza.corrente = aderenza;
  l.aderenza.campo = campo_aderenza;
  return esito::avanti;
}

void record_orologio(lettura_servizio& l) {
  voce& treno = l.s.voci[86];
  treno.intero_3 = static_cast<int16_t>(leggi(l, larghezza::intero_16));
  treno.intero_4 = static_cast<int16_t>(leggi(l, larghezza::intero_16));
  treno.intero_5 = static_cast<int16_t>(leggi(l, larghezza::intero_16));
}

// After a placement: a refusal of its own (a code 15 for a cell outside the
// route included) is located at the record's position field. Any code above
// 0 then ends the load, also a code 15 left by the line half, which keeps the
// line half's location.
esito dopo_posa(lettura_servizio& l, bool posto, int32_t posizione) {
  if (!posto) localizza(l, l.campo_posizione);
  if (l.s.codice_errore <= 0) return esito::avanti;
  l.s.posizione_errore = posizione;
  return esito::uscita;
}

esito record_segnale(lettura_servizio& l) {
  const int32_t p = leggi_posizione(l);
  const std::vector<int32_t> a = l.lettore.leggi_interi(10);
  if (fuori_percorso(l.s, p, 100)) return fuori(l, p, l.campo_posizione);
  const bool posto = memo_segnale(l.s, p, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
  return dopo_posa(l, posto, p);
}

esito record_rallentamento(lettura_servizio& l) {
  const int32_t x = leggi_posizione(l);
  const std::vector<int32_t> a = l.lettore.leggi_interi(5);
  if (fuori_percorso(l.s, x, 100)) return fuori(l, x, l.campo_posizione);
  return dopo_posa(l, memo_rallentamento(l.s, x, a[0], a[1], a[2], a[3], a[4]), x);
}

esito record_abbattimento(lettura_servizio& l) {
  const int32_t p = leggi_posizione(l);
  const int32_t valore = leggi(l, larghezza::intero_32);
  if (fuori_percorso(l.s, p, 100)) return fuori(l, p, l.campo_posizione);
  if (memo_abbattimento(l.s, p, valore)) return esito::avanti;
  localizza(l, l.campo_posizione);
  l.s.posizione_errore = p;
  return esito::uscita;
}

// Station fields 4 to 17 of the record, each into its place in the entry as it
// is read.
void leggi_resto_stazione(lettura_servizio& l, voce& e) {
  auto n8 = [&] { return static_cast<uint8_t>(leggi(l, larghezza::naturale_8)); };
  auto n16 = [&] { return static_cast<int16_t>(leggi(l, larghezza::intero_16)); };
  e.dato_1 = n8();    // campo_4
  e.dato_5 = n8();    // campo_5
  e.dato_4 = n8();    // campo_6
  e.intero_1 = n16();  // campo_7
  e.intero_2 = n16();  // campo_8
  e.dato_2 = n8();    // campo_9
  e.intero_3 = n16();  // campo_10
  e.intero_4 = n16();  // campo_11
  e.intero_5 = n16();  // campo_12
  e.dato_3 = n8();    // campo_13
  const int64_t ore = leggi(l, larghezza::intero_32);
  const int64_t minuti = leggi(l, larghezza::intero_32);
  const int64_t secondi = leggi(l, larghezza::intero_32);
  // A timetable time that does not fit the 32-bit field is a run-time failure.
  const int64_t orario = ore * 3600 + minuti * 60 + secondi;
  if (orario < INT32_MIN || orario > INT32_MAX) throw std::range_error("orario fuori dall'intervallo a 32 bit");
  e.numero_4 = static_cast<int32_t>(orario);
  e.testo = l.lettore.leggi_testo();
}

// Start, end and the fields that depend on them (kind, length, first station).
estremi_stazione estremi_e_campi(voce& e, int32_t r, int32_t lunghezza) {
  const estremi_stazione x = calcola_estremi(e.tipo_voce, e.numero_3, lunghezza, e.dato_4);
  e.numero_1 = x.inizio;
  e.numero_2 = x.fine;
  if (e.tipo_voce >= 5 && e.tipo_voce <= 8) e.dato_4 = 0;
  if (lunghezza < 600) e.dato_5 = 0;
  if (r == 1) e.dato_5 = e.dato_4 = 0;
  return x;
}

esito record_stazione(lettura_servizio& l) {
  stato_scenario& s = l.s;
  const int32_t r = l.numero_stazione;
  // With 80 text boards record 1 already holds a board text: the first
  // station is refused before it overwrites it.
  if (r > l.limite_stazioni) {
    annota(l, codice::stazioni_troppe, l.campo_chiave);
    return esito::uscita;
  }
  voce& e = s.voci[static_cast<size_t>(r)];
  const int32_t p = e.numero_3 = leggi_posizione(l);
  if (fuori_percorso(s, p, 800)) return fuori(l, p, l.campo_posizione);
  if (p % 50 != 0) return uscita_con(l, codice::stazione_fuori_griglia, p, l.campo_posizione);
  e.tipo_voce = static_cast<uint8_t>(leggi(l, larghezza::naturale_8));
  const int32_t g = leggi(l, larghezza::intero_32);
  const size_t campo_lunghezza = l.lettore.inizio_ultimo_campo();
  if (g % 100 != 0) return uscita_con(l, codice::stazione_lunghezza, p, campo_lunghezza);
  leggi_resto_stazione(l, e);
  const estremi_stazione x = estremi_e_campi(e, r, g);
  const int32_t segno = segna_stazione(s, r, e.tipo_voce, x.fine);
  // A station reaching beyond the last cell fails like its range check.
  if (segno == codice::fuori_percorso) return fuori(l, p, campo_lunghezza);
  if (segno != codice::nessuno) {
    annota(l, segno, l.campo_posizione);
    return esito::uscita;
  }
  if (r > 1 && int64_t{x.inizio} - 350 < s.voci[static_cast<size_t>(r - 1)].numero_2)
    return uscita_con(l, codice::stazioni_vicine, p, l.campo_posizione);
  l.numero_stazione = r + 1;
  if (l.numero_stazione >= l.limite_stazioni) {
    annota(l, codice::stazioni_troppe, l.campo_chiave);
    return esito::uscita;
  }
  return esito::avanti;
}

// The ten keyword tests, in order, on the same keyword field; every test that
// accepts reads its fields at once.
esito record(lettura_servizio& l) {
  const std::string chiave = l.s.riga;
  voce& treno = l.s.voci[84];
  if (annuncia_massa_frenata(chiave)) treno.numero_1 = leggi(l, larghezza::intero_32);
  if (annuncia_vetture(chiave)) treno.numero_3 = leggi(l, larghezza::intero_32);
  esito e = esito::avanti;
  if (annuncia_velocita(chiave) && (e = record_velocita(l)) != esito::avanti) return e;
  if (annuncia_aderenza(chiave) && (e = record_aderenza(l)) != esito::avanti) return e;
  if (annuncia_orologio(chiave)) record_orologio(l);
  if (annuncia_sabbia(chiave)) l.s.voci[86].intero_1 = static_cast<int16_t>(leggi(l, larghezza::intero_16));
  if (annuncia_segnale(chiave) && (e = record_segnale(l)) != esito::avanti) return e;
  if (annuncia_rallentamento(chiave) && (e = record_rallentamento(l)) != esito::avanti) return e;
  if (annuncia_abbattimento(chiave) && (e = record_abbattimento(l)) != esito::avanti) return e;
  if (annuncia_stazione(chiave)) return record_stazione(l);
  return esito::avanti;
}

// Passes over the fields before the one that holds "[generale]". Without one,
// the whole file is passed over and no record is read.
void cerca_generale(lettura_servizio& l) {
  do {
    l.s.riga = l.lettore.leggi_testo();
  } while (!apre_generale(l.s.riga) && !l.lettore.fine_file());
}

bool riferimenti_in_griglia(const stato_scenario& s) {
  for (size_t i = 81; i <= 83; ++i)
    if (s.voci[i].numero_1 % 50 != 0 || s.voci[i].numero_2 % 50 != 0) return false;
  return true;
}

void passi_finali(lettura_servizio& l) {
  riempi_profilo(l, l.velocita, [&] { completa_velocita(l.s, l.velocita); });
  completa_aderenza(l.s, l.aderenza);
  // The kilometric references belong to the line description, whose fields
  // this half cannot point at: the code carries no location.
  if (!riferimenti_in_griglia(l.s)) {
    l.s.codice_errore = codice::progressiva_fuori_griglia;
    l.s.sorgente_errore = 0;
    l.s.campo_errore = 0;
  }
}

void leggi_servizio(lettura_servizio& l, const std::filesystem::path& percorso) {
  cerca_generale(l);
  esito e = esito::fine_lettura;
  while (leggi_chiave(l))
    if ((e = record(l)) != esito::avanti) break;
  std::filesystem::remove(percorso);
  if (e != esito::uscita) passi_finali(l);
}

std::string leggi_sorgente(stato_scenario& s, const std::filesystem::path& percorso) {
  try {
    return leggi_file(percorso);
  } catch (...) {
    s.sorgente_errore = sorgente_servizio;
    s.campo_errore = 0;
    throw;
  }
}

}  // namespace

void memorizza_servizio(stato_scenario& s, const variabili_caricamento& v) {
  const std::filesystem::path percorso = s.cartella / nome_descrizione_servizio(s);
  lettura_servizio l(s, leggi_sorgente(s, percorso), std::min(v.prossimo_cartello, 80));
  try {
    leggi_servizio(l, percorso);
  } catch (const errore_lettura& e) {
    localizza(l, e.inizio_campo != errore_lettura::senza_campo ? e.inizio_campo : l.lettore.inizio_ultimo_campo());
    throw;
  } catch (...) {
    localizza(l, l.campo_guasto.value_or(l.lettore.inizio_ultimo_campo()));
    throw;
  }
}

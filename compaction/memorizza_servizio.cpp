// The service half of the loader: reads the service description record by
// record, stores the train's general values and the stations in `voci`, writes
// the speed-limit and adhesion profiles and hands signals, restrictions and
// abbattimento markers to their placement steps.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "compaction/caricamento.h"
#include "compaction/memo_abbattimento.h"
#include "compaction/memo_rallentamento.h"
#include "compaction/memo_segnale.h"
#include "compaction/memo_stazione.h"
#include "compaction/profili_servizio.h"
#include "core/arrotonda.h"
#include "core/codici_errore.h"
#include "core/costanti.h"
#include "core/guasti.h"
#include "core/registro_codici.h"
#include "reader/cammino_sorgenti.h"

namespace {

struct lettura_servizio : gestore_record {
  lettura_servizio(stato_scenario& stato, std::string contenuto, int32_t limite)
      : s(stato), c(std::move(contenuto)), limite_stazioni(limite) {
    c.riga = &s.riga;
  }

  stato_scenario& s;
  cammino_sorgente c;
  // The record of `voci` that no station may reach: the next text board's.
  // Never above 80, so that stations stay clear of records 80 to 86.
  int32_t limite_stazioni;
  profilo_servizio velocita;
  profilo_servizio aderenza;
  int32_t numero_stazione = 1;
  size_t campo_posizione = 0;  // position field of the record being read

  seguito record(cammino_sorgente& c) override;
};

void annota(lettura_servizio& l, int32_t codice_rilevato, size_t campo) {
  registra_codice(l.s, codice_rilevato);
  localizza_codice(l.s, sorgente_servizio, campo);
}

// A failure exit: the service file is done with and the load ends.
seguito uscita_con(lettura_servizio& l, int32_t codice_rilevato, int32_t posizione, size_t campo) {
  annota(l, codice_rilevato, campo);
  posiziona_codice(l.s, posizione);
  return seguito::abbandono;
}

// A range check failed: the end-of-file steps follow.
seguito fuori(lettura_servizio& l, int32_t posizione, size_t campo) {
  annota(l, codice::fuori_percorso, campo);
  posiziona_codice(l.s, posizione);
  return seguito::fine_lettura;
}

int32_t leggi_posizione(lettura_servizio& l) {
  const campo_valore& p = l.c.leggi_valore();
  l.campo_posizione = p.inizio;
  return p.numero;
}

// A profile fill that fails on its value points at the field that gave it.
template <typename F>
void riempi_profilo(const profilo_servizio& p, F riempi) {
  try {
    riempi();
  } catch (guasto_dati& g) {
    if (!g.campo) g.campo = p.campo;
    throw;
  }
}

seguito record_velocita(lettura_servizio& l) {
  const int32_t posizione = leggi_posizione(l);
  const campo_valore velocita = l.c.leggi_valore();
  if (fuori_percorso(l.s, posizione, 100)) return fuori(l, posizione, l.campo_posizione);
  const int32_t n = arrotonda_32(celle_di_metri(posizione));
  riempi_profilo(l.velocita, [&] { avanza_velocita(l.s, l.velocita, n); });
  l.velocita.corrente = velocita.numero;
  l.velocita.campo = velocita.inizio;
  return seguito::avanti;
}

seguito record_aderenza(lettura_servizio& l) {
  const int32_t posizione = leggi_posizione(l);
  const campo_valore aderenza = l.c.leggi_valore();
  if (fuori_percorso(l.s, posizione, 100)) return fuori(l, posizione, l.campo_posizione);
  avanza_aderenza(l.s, l.aderenza, arrotonda_32(celle_di_metri(posizione)));
  l.aderenza.corrente = aderenza.numero;
  l.aderenza.campo = aderenza.inizio;
  return seguito::avanti;
}

seguito record_orologio(lettura_servizio& l) {
  voce& treno = l.s.voci[record_voce::treno];
  treno.intero_3 = static_cast<int16_t>(l.c.intero());
  treno.intero_4 = static_cast<int16_t>(l.c.intero());
  treno.intero_5 = static_cast<int16_t>(l.c.intero());
  return seguito::avanti;
}

// After a placement: a refusal of its own (a code 15 for a cell outside the
// route included) is located at the record's position field. A code recorded
// before, a code 15 of the line half, also ends the load here: it keeps its
// place and the registry notes where it stopped the reading.
seguito dopo_posa(lettura_servizio& l, bool posto, int32_t posizione) {
  if (!posto) {
    localizza_codice(l.s, sorgente_servizio, l.campo_posizione);
    posiziona_codice(l.s, posizione);
    return seguito::abbandono;
  }
  if (l.s.codice_errore <= 0) return seguito::avanti;
  ferma_con_codice(l.s, posizione);
  return seguito::abbandono;
}

seguito record_segnale(lettura_servizio& l) {
  const int32_t p = leggi_posizione(l);
  int32_t a[10];
  for (int32_t& x : a) x = l.c.intero();
  if (fuori_percorso(l.s, p, 100)) return fuori(l, p, l.campo_posizione);
  const bool posto = memo_segnale(l.s, p, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
  return dopo_posa(l, posto, p);
}

seguito record_rallentamento(lettura_servizio& l) {
  const int32_t x = leggi_posizione(l);
  int32_t a[5];
  for (int32_t& y : a) y = l.c.intero();
  if (fuori_percorso(l.s, x, 100)) return fuori(l, x, l.campo_posizione);
  return dopo_posa(l, memo_rallentamento(l.s, x, a[0], a[1], a[2], a[3], a[4]), x);
}

seguito record_abbattimento(lettura_servizio& l) {
  const int32_t p = leggi_posizione(l);
  const int32_t valore = l.c.intero();
  if (fuori_percorso(l.s, p, 100)) return fuori(l, p, l.campo_posizione);
  if (memo_abbattimento(l.s, p, valore)) return seguito::avanti;
  localizza_codice(l.s, sorgente_servizio, l.campo_posizione);
  posiziona_codice(l.s, p);
  return seguito::abbandono;
}

// Station fields 4 to 17 of the record, each into its place in the entry as it
// is read.
void leggi_resto_stazione(lettura_servizio& l, voce& e) {
  auto n8 = [&] { return static_cast<uint8_t>(l.c.intero()); };
  auto n16 = [&] { return static_cast<int16_t>(l.c.intero()); };
  e.dato_1 = n8();     // campo_4
  e.dato_5 = n8();     // campo_5
  e.dato_4 = n8();     // campo_6
  e.intero_1 = n16();  // campo_7
  e.intero_2 = n16();  // campo_8
  e.dato_2 = n8();     // campo_9
  e.intero_3 = n16();  // campo_10
  e.intero_4 = n16();  // campo_11
  e.intero_5 = n16();  // campo_12
  e.dato_3 = n8();     // campo_13
  const int64_t ore = l.c.intero();
  const int64_t minuti = l.c.intero();
  const int64_t secondi = l.c.intero();
  // A timetable time that does not fit the 32-bit field fails the load.
  const int64_t orario = ore * 3600 + minuti * 60 + secondi;
  if (orario < INT32_MIN || orario > INT32_MAX) throw guasto_dati("orario fuori dall'intervallo a 32 bit");
  e.numero_4 = static_cast<int32_t>(orario);
  e.testo = l.c.testo();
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

seguito record_stazione(lettura_servizio& l) {
  stato_scenario& s = l.s;
  const int32_t r = l.numero_stazione;
  // With 80 text boards record 1 already holds a board text: the first
  // station is refused before it overwrites it.
  if (r > l.limite_stazioni) {
    annota(l, codice::stazioni_troppe, l.c.in_corso->campo_chiave);
    return seguito::abbandono;
  }
  voce& e = s.voci[static_cast<size_t>(r)];
  const int32_t p = e.numero_3 = leggi_posizione(l);
  if (fuori_percorso(s, p, 800)) return fuori(l, p, l.campo_posizione);
  if (p % metri_cella != 0) return uscita_con(l, codice::stazione_fuori_griglia, p, l.campo_posizione);
  e.tipo_voce = static_cast<uint8_t>(l.c.intero());
  const campo_valore g = l.c.leggi_valore();
  if (g.numero % 100 != 0) return uscita_con(l, codice::stazione_lunghezza, p, g.inizio);
  leggi_resto_stazione(l, e);
  const estremi_stazione x = estremi_e_campi(e, r, g.numero);
  if (!segna_stazione(s, r, e.tipo_voce, x.fine)) {
    // A station reaching beyond the last cell fails like its range check.
    if (s.codice_errore == codice::fuori_percorso) {
      localizza_codice(s, sorgente_servizio, g.inizio);
      posiziona_codice(s, p);
      return seguito::fine_lettura;
    }
    localizza_codice(s, sorgente_servizio, l.campo_posizione);
    return seguito::abbandono;
  }
  if (r > 1 && int64_t{x.inizio} - 350 < s.voci[static_cast<size_t>(r - 1)].numero_2)
    return uscita_con(l, codice::stazioni_vicine, p, l.campo_posizione);
  l.numero_stazione = r + 1;
  if (l.numero_stazione >= l.limite_stazioni) {
    annota(l, codice::stazioni_troppe, l.c.in_corso->campo_chiave);
    return seguito::abbandono;
  }
  return seguito::avanti;
}

seguito lettura_servizio::record(cammino_sorgente& w) {
  voce& treno = s.voci[record_voce::treno_linea];
  switch (w.in_corso->specie) {
    case specie_record::massa_frenata: treno.numero_1 = w.intero(); return seguito::avanti;
    case specie_record::vetture: treno.numero_3 = w.intero(); return seguito::avanti;
    case specie_record::velocita: return record_velocita(*this);
    case specie_record::aderenza: return record_aderenza(*this);
    case specie_record::orologio: return record_orologio(*this);
    case specie_record::sabbia:
      s.voci[record_voce::treno].intero_1 = static_cast<int16_t>(w.intero());
      return seguito::avanti;
    case specie_record::segnale: return record_segnale(*this);
    case specie_record::rallentamento: return record_rallentamento(*this);
    case specie_record::abbattimento: return record_abbattimento(*this);
    case specie_record::stazione: return record_stazione(*this);
    default: return seguito::avanti;
  }
}

bool riferimenti_in_griglia(const stato_scenario& s) {
  for (size_t i = record_voce::progressive; i < record_voce::treno_linea; ++i)
    if (s.voci[i].numero_1 % metri_cella != 0 || s.voci[i].numero_2 % metri_cella != 0) return false;
  return true;
}

void passi_finali(lettura_servizio& l) {
  riempi_profilo(l.velocita, [&] { completa_velocita(l.s, l.velocita); });
  completa_aderenza(l.s, l.aderenza);
  // The kilometric references belong to the line description, whose fields
  // this half cannot point at: the code carries no place.
  if (!riferimenti_in_griglia(l.s)) registra_codice(l.s, codice::progressiva_fuori_griglia);
}

// Without "[generale]" the whole file is passed over and no record is read;
// the end-of-file steps run all the same.
void leggi_servizio(lettura_servizio& l, fonte_sorgenti& f) {
  seguito e = seguito::fine_lettura;
  if (cerca_generale_servizio(l.c)) e = sezione_servizio(l.c, l);
  f.letta(sorgente_servizio);
  if (e != seguito::abbandono) passi_finali(l);
}

std::string leggi_sorgente(fonte_sorgenti& f) {
  try {
    return f.servizio();
  } catch (guasto_dati& g) {
    if (!g.campo) g.campo = 0;
    throw;
  }
}

}  // namespace

void memorizza_servizio(stato_scenario& s, const variabili_caricamento& v, fonte_sorgenti& f) {
  lettura_servizio l(s, leggi_sorgente(f), std::min(v.prossimo_cartello, record_voce::primo_cartello));
  try {
    leggi_servizio(l, f);
  } catch (guasto_dati& g) {
    if (!g.campo) g.campo = l.c.lettore.inizio_ultimo_campo();
    throw;
  }
}

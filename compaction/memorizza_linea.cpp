#include "compaction/memorizza_linea.h"

#include <string>

#include "compaction/allineamento.h"
#include "compaction/memo_indicatori_v_max.h"
#include "compaction/memo_montagna.h"
#include "compaction/pendenze.h"
#include "compaction/progressive_ordina.h"
#include "core/codici_errore.h"
#include "core/costanti.h"
#include "core/guasti.h"
#include "core/registro_codici.h"
#include "reader/cammino_sorgenti.h"
#include "reader/parole_linea.h"

namespace {

// The line half's working set: the state, the loader variables, the source and
// the walk over its content. It handles each record the walk announces.
struct lettura_linea : gestore_record {
  lettura_linea(stato_scenario& stato, variabili_caricamento& variabili, fonte_sorgenti& fonte, std::string testo)
      : s(stato), v(variabili), f(fonte), c(std::move(testo)) {
    c.riga = &s.riga;
  }

  stato_scenario& s;
  variabili_caricamento& v;
  fonte_sorgenti& f;
  cammino_sorgente c;
  bool lunghezza_letta = false;

  seguito record(cammino_sorgente& c) override;
};

// Tells the source it was read and records the code at `campo`; the service
// description is left where it is.
bool abbandona(lettura_linea& l, int32_t codice, size_t campo) {
  l.f.letta(sorgente_linea);
  registra_codice(l.s, codice);
  localizza_codice(l.s, sorgente_linea, campo);
  return false;
}

seguito abbandona_record(lettura_linea& l, int32_t codice, size_t campo) {
  abbandona(l, codice, campo);
  return seguito::abbandono;
}

// ---- The general section ----

// L and P from the route length, and fresh cells and alignment of that size.
void dimensiona(stato_scenario& s, const variabili_caricamento& v, int32_t lunghezza) {
  s.ultimo_metro = ultimo_metro_di(lunghezza);
  s.ultima_cella = ultima_cella_di(s.ultimo_metro);
  s.celle.assign(static_cast<size_t>(s.ultima_cella) + 1, cella{});
  // Runs computed by another thread take their pages there, as they fill them.
  if (s.scrivi_tracciato == 0) return;
  s.tracciato.emplace(s.ultimo_metro, v.calcolo == nullptr);
  if (v.calcolo) v.calcolo->posti_nuovi(s.tracciato->posti.data(), s.tracciato->posti.size());
}

// A negative route length is refused like an overlong one (code 1): it would
// leave fewer metres than the alignment's two seed points.
seguito lunghezza_percorso(lettura_linea& l) {
  const campo_valore& lunghezza = l.c.leggi_valore();
  l.s.voci[record_voce::treno_linea].numero_2 = lunghezza.numero;
  if (lunghezza.numero > lunghezza_massima || lunghezza.numero < 0)
    return abbandona_record(l, codice::lunghezza_eccessiva, lunghezza.inizio);
  dimensiona(l.s, l.v, lunghezza.numero);
  l.lunghezza_letta = true;
  return seguito::avanti;
}

seguito progressiva(lettura_linea& l, int indice) {
  voce& v = l.s.voci[static_cast<size_t>(indice)];
  v.numero_1 = l.c.intero();
  v.numero_2 = l.c.intero();
  v.numero_3 = l.c.intero();
  return seguito::avanti;
}

seguito sfondo(lettura_linea& l, int32_t voce::*numero) {
  l.s.voci[record_voce::linea].*numero = l.c.intero();
  return seguito::avanti;
}

seguito ripetizione_segnali(lettura_linea& l) {
  voce& v = l.s.voci[record_voce::treno];
  const campo_valore primo = l.c.leggi_valore();
  const campo_valore secondo = l.c.leggi_valore();
  v.numero_1 = primo.numero;
  v.numero_2 = secondo.numero;
  if (primo.numero % metri_cella != 0) return abbandona_record(l, codice::ripetizione_prima, primo.inizio);
  if (secondo.numero % metri_cella != 0) return abbandona_record(l, codice::ripetizione_seconda, secondo.inizio);
  const int codici = numero_codici(l.c.chiave);
  if (codici == 0) return abbandona_record(l, codice::ripetizione_codici, l.c.campo_chiave);
  v.numero_3 = secondo.numero == 0 ? 0 : codici;
  return seguito::avanti;
}

// ---- Data records ----

seguito fuori_dal_percorso(lettura_linea& l, const campo_valore& p) {
  registra_codice(l.s, codice::fuori_percorso);
  localizza_codice(l.s, sorgente_linea, p.inizio);
  posiziona_codice(l.s, p.numero);
  return seguito::fine_lettura;
}

// The range check, and for a board also a cell before cell 0: a board at a
// negative position short of the route fails like one beyond its end.
bool fuori(const stato_scenario& s, int32_t p) { return fuori_percorso(s, p, 100); }
bool cartello_fuori(const stato_scenario& s, int32_t p) { return fuori(s, p) || cella_cartello(p) < 0; }

seguito pendenza(lettura_linea& l) {
  const campo_valore p = l.c.leggi_valore(), g = l.c.leggi_valore();
  if (fuori(l.s, p.numero)) return fuori_dal_percorso(l, p);
  // A gradient that `pendenza_cella` cannot hold is a read failure of its field.
  if (!pendenza_ammessa(g.numero)) throw guasto_dati("pendenza fuori da -100..155 per mille", g.inizio);
  memo_pendenza(l.s, l.v, p.numero, g.numero);
  return seguito::avanti;
}

// A curve that would run past metre L, like one past metre 1 000 000, is a
// runaway alignment (code 103, pointing at its length).
seguito curva(lettura_linea& l) {
  const campo_valore p = l.c.leggi_valore(), n = l.c.leggi_valore();
  if (fuori(l.s, p.numero)) return fuori_dal_percorso(l, p);
  const int classe = classe_curva(l.c.chiave);
  if (classe == 0) return abbandona_record(l, codice::curva_errata, l.c.campo_chiave);
  const double k = curvatura(classe, curva_sinistra(l.c.chiave));
  if (!memo_curva(l.s.tracciato.value(), l.v.cursore_metri, k, p.numero, n.numero, l.v.calcolo))
    return abbandona_record(l, codice::curva_errata, n.inizio);
  return seguito::avanti;
}

// After a placement step a code above 0, its own or one set before, ends the
// load with the record's position.
seguito dopo_piazzamento(lettura_linea& l, const campo_valore& p) {
  if (l.s.codice_errore <= 0) return seguito::avanti;
  posiziona_codice(l.s, p.numero);
  l.f.letta(sorgente_linea);
  localizza_codice(l.s, sorgente_linea, p.inizio);
  return seguito::abbandono;
}

seguito montagna(lettura_linea& l) {
  const campo_valore inizio = l.c.leggi_valore();
  const int32_t fine = l.c.intero(), tipo = l.c.intero();
  if (fuori(l.s, inizio.numero)) return fuori_dal_percorso(l, inizio);
  memo_montagna(l.s, inizio.numero, fine, tipo);
  return dopo_piazzamento(l, inizio);
}

seguito indicatore(lettura_linea& l) {
  const campo_valore p = l.c.leggi_valore();
  int32_t x[8];
  for (int32_t& valore : x) valore = l.c.intero();
  if (cartello_fuori(l.s, p.numero)) return fuori_dal_percorso(l, p);
  memo_indicatori_v_max(l.s, p.numero, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
  return dopo_piazzamento(l, p);
}

// The text board: its cell refers to the record of `voci` that takes its text,
// 80 for the first board and one less for each next. Record 0 takes an 81st;
// an 82nd has no record left and fails the load (code 25).
seguito cartello(lettura_linea& l) {
  const campo_valore p = l.c.leggi_valore();
  const std::string testo = l.s.riga = l.c.testo();
  if (cartello_fuori(l.s, p.numero)) return fuori_dal_percorso(l, p);
  cella& c = l.s.celle.at(static_cast<size_t>(cella_cartello(p.numero)));
  if (!libera(c)) {
    l.s.posizione_errore = p.numero;
    return abbandona_record(l, codice::cartello_occupato, p.inizio);
  }
  if (l.v.prossimo_cartello < 0) throw guasto_dati("piu' di 81 cartelli indicatori");
  c.tipo_cella = tipo::cartello;
  c.valore_1 = static_cast<int16_t>(l.v.prossimo_cartello);
  l.s.voci.at(static_cast<size_t>(l.v.prossimo_cartello)).testo = testo;
  --l.v.prossimo_cartello;
  return seguito::avanti;
}

seguito lettura_linea::record(cammino_sorgente& w) {
  switch (w.in_corso->specie) {
    case specie_record::lunghezza_percorso: return lunghezza_percorso(*this);
    case specie_record::progressiva_tre: return progressiva(*this, record_voce::progressive);
    case specie_record::progressiva_due: return progressiva(*this, record_voce::progressive + 1);
    case specie_record::progressiva_uno: return progressiva(*this, record_voce::progressive + 2);
    case specie_record::sfondo_uno: return sfondo(*this, &voce::numero_1);
    case specie_record::sfondo_due: return sfondo(*this, &voce::numero_3);
    case specie_record::sfondo_tre: return sfondo(*this, &voce::numero_2);
    case specie_record::ripetizione_segnali: return ripetizione_segnali(*this);
    case specie_record::pendenza: return pendenza(*this);
    case specie_record::curva: return curva(*this);
    case specie_record::montagna: return montagna(*this);
    case specie_record::indicatori_v_max: return indicatore(*this);
    case specie_record::cartello: return cartello(*this);
    default: return seguito::avanti;
  }
}

// ---- The whole half ----

bool leggi_linea(lettura_linea& l) {
  if (!cerca_generale_linea(l.c)) return abbandona(l, codice::generale_assente, 0);
  if (sezione_generale_linea(l.c, l) == seguito::abbandono) return false;
  // Without a route length there are no cells for the data records to fill:
  // the general section is not usable (code 102, at its opening field).
  if (!l.lunghezza_letta) return abbandona(l, codice::generale_assente, l.c.campo_generale.value_or(0));
  progressive_ordina(l.s);
  l.s.numero_montagne = 0;
  if (l.s.scrivi_tracciato != 0) semina_tracciato(l.s.tracciato.value());
  if (sezione_dati_linea(l.c, l, l.s.scrivi_tracciato != 0) == seguito::abbandono) return false;
  l.f.letta(sorgente_linea);
  completa_pendenze(l.s, l.v);
  if (l.s.scrivi_tracciato != 0) completa_tracciato(l.s.tracciato.value(), l.v.cursore_metri, l.v.calcolo);
  return true;
}

}  // namespace

bool memorizza_linea(stato_scenario& s, variabili_caricamento& v, fonte_sorgenti& f) {
  s.voci[record_voce::linea].testo = s.nome_linea;
  s.voci[record_voce::treno].testo = s.numero_treno;
  std::optional<std::string> testo;
  try {
    testo = f.linea();
  } catch (guasto_dati& g) {
    if (!g.campo) g.campo = 0;
    throw;
  }
  if (!testo) {
    registra_codice(s, codice::linea_assente);
    localizza_codice(s, sorgente_linea, 0);
    return false;
  }
  lettura_linea l(s, v, f, std::move(*testo));
  try {
    return leggi_linea(l);
  } catch (guasto_dati& g) {
    if (!g.campo) g.campo = l.c.campo_chiave;
    throw;
  }
}

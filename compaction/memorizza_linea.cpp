#include "compaction/memorizza_linea.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/codici_errore.h"
#include "core/file_nuovo.h"
#include "core/nomi_file.h"
#include "compaction/allineamento.h"
#include "core/arrotonda.h"
#include "compaction/memo_indicatori_v_max.h"
#include "compaction/memo_montagna.h"
#include "reader/parole_linea.h"
#include "compaction/pendenze.h"
#include "compaction/progressive_ordina.h"
#include "reader/lettore_campi.h"

namespace {

constexpr int32_t lunghezza_massima = 1000000;
constexpr int32_t margine_metri = 7000;  // the route plus this margin is the last metre L
constexpr int separatori_generale = 10;
constexpr int separatori_dati = 2;

// The line half's working set: the state, the loader variables, the reader
// over the file's content and where it stands.
struct lettura_linea {
  stato_scenario& s;
  variabili_caricamento& v;
  punto_lettura& punto;
  std::filesystem::path percorso;
  lettore_campi r;
};

// A value field with the offset it starts at.
struct valore_letto {
  int32_t valore;
  size_t campo;
};

// How a data record ended: the loop goes on, a record off the route ends it
// as at the end of the file, or the load is abandoned.
enum class esito { avanti, fuori_percorso, abbandono };

void segna_errore(stato_scenario& s, int32_t codice, size_t campo) {
  s.codice_errore = codice;
  s.sorgente_errore = sorgente_linea;
  s.campo_errore = campo;
}

// Deletes the line description and records the code; the service
// description is left where it is.
bool abbandona(lettura_linea& l, int32_t codice, size_t campo) {
  std::filesystem::remove(l.percorso);
  segna_errore(l.s, codice, campo);
  return false;
}

esito abbandona_record(lettura_linea& l, int32_t codice, size_t campo) {
  abbandona(l, codice, campo);
  return esito::abbandono;
}

// A keyword field into `riga`; the record in hand starts there.
void leggi_parola(lettura_linea& l) {
  l.s.riga = l.r.leggi_testo();
  l.punto.campo = l.r.inizio_ultimo_campo();
}

valore_letto leggi_valore(lettura_linea& l) {
  const int32_t valore = l.r.leggi_intero();
  return {valore, l.r.inizio_ultimo_campo()};
}

// ---- Opening and the general section ----

// Fields up to the one that opens the general section. An empty file, like
// one that ends before that field, has no general section (code 102).
bool cerca_generale(lettura_linea& l) {
  if (l.r.fine_file()) return abbandona(l, codice::generale_assente, 0);
  for (;;) {
    leggi_parola(l);
    if (l.r.fine_file()) return abbandona(l, codice::generale_assente, 0);
    if (e_inizio_generale(l.s.riga)) return true;
  }
}

// L and P from the route length, and fresh cells and alignment of that size.
void dimensiona(stato_scenario& s, int32_t lunghezza) {
  s.ultimo_metro = lunghezza + margine_metri;
  s.ultima_cella = arrotonda_32(s.ultimo_metro / 50.0);
  s.celle.assign(static_cast<size_t>(s.ultima_cella) + 1, cella{});
  if (s.scrivi_tracciato != 0) s.tracciato.emplace(s.ultimo_metro);
}

// A negative route length is refused like an overlong one (code 1): it would
// leave fewer metres than the alignment's two seed points.
bool lunghezza_percorso(lettura_linea& l, bool& letta) {
  const valore_letto lunghezza = leggi_valore(l);
  l.s.voci[84].numero_2 = lunghezza.valore;
  if (lunghezza.valore > lunghezza_massima || lunghezza.valore < 0)
    return abbandona(l, codice::lunghezza_eccessiva, lunghezza.campo);
  dimensiona(l.s, lunghezza.valore);
  letta = true;
  return true;
}

void leggi_progressiva(lettura_linea& l, voce& v) {
  const std::vector<int32_t> terna = l.r.leggi_interi(3);
  v.numero_1 = terna[0];
  v.numero_2 = terna[1];
  v.numero_3 = terna[2];
}

bool ripetizione_segnali(lettura_linea& l) {
  voce& v = l.s.voci[86];
  const valore_letto primo = leggi_valore(l), secondo = leggi_valore(l);
  v.numero_1 = primo.valore;
  v.numero_2 = secondo.valore;
  if (primo.valore % 50 != 0) return abbandona(l, codice::ripetizione_prima, primo.campo);
  if (secondo.valore % 50 != 0) return abbandona(l, codice::ripetizione_seconda, secondo.campo);
  const int codici = numero_codici(l.s.riga);
  if (codici == 0) return abbandona(l, codice::ripetizione_codici, l.punto.campo);
  v.numero_3 = secondo.valore == 0 ? 0 : codici;
  return true;
}

// Every general record test that accepts the keyword field in `riga`.
bool record_generale(lettura_linea& l, bool& lunghezza_letta) {
  const std::string parola = l.s.riga;
  std::array<voce, numero_voci>& voci = l.s.voci;
  if (e_lunghezza_percorso(parola) && !lunghezza_percorso(l, lunghezza_letta)) return false;
  if (e_progressiva_tre(parola)) leggi_progressiva(l, voci[81]);
  if (e_progressiva_due(parola)) leggi_progressiva(l, voci[82]);
  if (e_progressiva_uno(parola)) leggi_progressiva(l, voci[83]);
  if (e_sfondo_uno(parola)) voci[85].numero_1 = l.r.leggi_intero();
  if (e_sfondo_due(parola)) voci[85].numero_3 = l.r.leggi_intero();
  if (e_sfondo_tre(parola)) voci[85].numero_2 = l.r.leggi_intero();
  if (e_ripetizione_segnali(parola) && !ripetizione_segnali(l)) return false;
  return true;
}

// The general records up to the field that ends the section or the end of
// the file. Separator reads make no end-of-file test: a file ending in two
// separators here fails as a read past its end.
bool sezione_generale(lettura_linea& l, bool& lunghezza_letta) {
  for (;;) {
    if (l.r.fine_file()) return true;
    leggi_parola(l);
    if (l.r.fine_file()) return true;
    for (int k = 0; k < separatori_generale; ++k)
      if (e_separatore(l.s.riga)) leggi_parola(l);
    if (!record_generale(l, lunghezza_letta)) return false;
    if (e_fine_generale(l.s.riga)) return true;
  }
}

// ---- Data records ----

esito fuori_dal_percorso(lettura_linea& l, const valore_letto& p) {
  segna_errore(l.s, codice::fuori_percorso, p.campo);
  l.s.posizione_errore = p.valore;
  return esito::fuori_percorso;
}

// The range check, and for a board also a cell before cell 0: a board at a
// negative position short of the route fails like one beyond its end.
bool fuori(const stato_scenario& s, int32_t p) { return fuori_percorso(s, p, 100); }
bool cartello_fuori(const stato_scenario& s, int32_t p) { return fuori(s, p) || cella_cartello(p) < 0; }

esito pendenza(lettura_linea& l) {
  const valore_letto p = leggi_valore(l), g = leggi_valore(l);
  if (fuori(l.s, p.valore)) return fuori_dal_percorso(l, p);
  // A gradient that `pendenza_cella` cannot hold is a read failure of its field.
  if (!pendenza_ammessa(g.valore)) throw errore_lettura("pendenza fuori da -100..155 per mille", g.campo);
  memo_pendenza(l.s, l.v, p.valore, g.valore);
  return esito::avanti;
}

// A curve that would run past metre L, like one past metre 1 000 000, is a
// runaway alignment (code 103, pointing at its length).
esito curva(lettura_linea& l, const std::string& parola) {
  const valore_letto p = leggi_valore(l), n = leggi_valore(l);
  if (fuori(l.s, p.valore)) return fuori_dal_percorso(l, p);
  const int classe = classe_curva(parola);
  if (classe == 0) return abbandona_record(l, codice::curva_errata, l.punto.campo);
  const double k = curvatura(classe, curva_sinistra(parola));
  if (!memo_curva(l.s.tracciato.value(), l.v.cursore_metri, k, p.valore, n.valore))
    return abbandona_record(l, codice::curva_errata, n.campo);
  return esito::avanti;
}

// After a placement step a code above 0, its own or one set before, ends the
// load with the record's position.
esito dopo_piazzamento(lettura_linea& l, const valore_letto& p) {
  if (l.s.codice_errore <= 0) return esito::avanti;
  l.s.posizione_errore = p.valore;
  return abbandona_record(l, l.s.codice_errore, p.campo);
}

esito montagna(lettura_linea& l) {
  const valore_letto inizio = leggi_valore(l);
  const std::vector<int32_t> resto = l.r.leggi_interi(2);
  if (fuori(l.s, inizio.valore)) return fuori_dal_percorso(l, inizio);
  memo_montagna(l.s, inizio.valore, resto[0], resto[1]);
  return dopo_piazzamento(l, inizio);
}

esito indicatore(lettura_linea& l) {
  const valore_letto p = leggi_valore(l);
  const std::vector<int32_t> v = l.r.leggi_interi(8);
  if (cartello_fuori(l.s, p.valore)) return fuori_dal_percorso(l, p);
  memo_indicatori_v_max(l.s, p.valore, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  return dopo_piazzamento(l, p);
}

// The text board: its cell refers to the record of `voci` that takes its text,
// 80 for the first board and one less for each next. Record 0 takes an 81st;
// an 82nd has no record left and is a run-time failure.
esito cartello(lettura_linea& l) {
  const valore_letto p = leggi_valore(l);
  l.s.riga = l.r.leggi_testo();
  if (cartello_fuori(l.s, p.valore)) return fuori_dal_percorso(l, p);
  cella& c = l.s.celle.at(static_cast<size_t>(cella_cartello(p.valore)));
  if (!libera(c)) {
    l.s.posizione_errore = p.valore;
    return abbandona_record(l, codice::cartello_occupato, p.campo);
  }
  if (l.v.prossimo_cartello < 0) throw std::out_of_range("piu' di 81 cartelli indicatori");
  c.tipo_cella = tipo::cartello;
  c.valore_1 = static_cast<int16_t>(l.v.prossimo_cartello);
  l.s.voci.at(static_cast<size_t>(l.v.prossimo_cartello)).testo = l.s.riga;
  --l.v.prossimo_cartello;
  return esito::avanti;
}

// Every data record test that accepts the keyword field in `riga`, in order.
esito record_dati(lettura_linea& l) {
  const std::string parola = l.s.riga;
  esito e = esito::avanti;
  if (e == esito::avanti && e_pendenza(parola)) e = pendenza(l);
  if (e == esito::avanti && l.s.scrivi_tracciato != 0 && e_curva(parola)) e = curva(l, parola);
  if (e == esito::avanti && e_montagna(parola)) e = montagna(l);
  if (e == esito::avanti && e_indicatori_v_max(parola)) e = indicatore(l);
  if (e == esito::avanti && e_cartello(parola)) e = cartello(l);
  return e;
}

// The data records up to the end of the file or a record off the route.
// False when the load is abandoned. The last field of the file is never
// interpreted.
bool sezione_dati(lettura_linea& l) {
  for (;;) {
    if (l.r.fine_file()) return true;
    leggi_parola(l);
    if (l.r.fine_file()) return true;
    for (int k = 0; k < separatori_dati && e_separatore(l.s.riga); ++k) {
      leggi_parola(l);
      if (l.r.fine_file()) return true;
    }
    const esito e = record_dati(l);
    if (e == esito::fuori_percorso) return true;
    if (e == esito::abbandono) return false;
  }
}

// ---- The whole half ----

bool leggi_linea(lettura_linea& l) {
  if (!cerca_generale(l)) return false;
  const size_t generale = l.punto.campo;
  bool lunghezza_letta = false;
  if (!sezione_generale(l, lunghezza_letta)) return false;
  // Without a route length there are no cells for the data records to fill:
  // the general section is not usable (code 102, at its opening field).
  if (!lunghezza_letta) return abbandona(l, codice::generale_assente, generale);
  progressive_ordina(l.s);
  l.s.numero_montagne = 0;
  if (l.s.scrivi_tracciato != 0) semina_tracciato(l.s.tracciato.value());
  if (!sezione_dati(l)) return false;
  std::filesystem::remove(l.percorso);
  completa_pendenze(l.s, l.v);
  if (l.s.scrivi_tracciato != 0) completa_tracciato(l.s.tracciato.value(), l.v.cursore_metri);
  return true;
}

}  // namespace

bool memorizza_linea(stato_scenario& s, variabili_caricamento& v, punto_lettura& punto) {
  s.voci[85].testo = s.nome_linea;
  s.voci[86].testo = s.numero_treno;
  punto = punto_lettura{};
  const std::filesystem::path percorso = percorso_in_cartella(s, nome_descrizione_linea(s));
  if (!std::filesystem::is_regular_file(percorso)) {
    segna_errore(s, codice::linea_assente, 0);
    return false;
  }
  // The whole file is read at once and closed; the reader works on the copy.
  lettura_linea l{s, v, punto, percorso, lettore_campi(leggi_file(percorso))};
  return leggi_linea(l);
}

#include "reader/cammino_sorgenti.h"

#include <utility>

#include "reader/parole.h"
#include "reader/parole_linea.h"

namespace {

// Separator fields passed over where a keyword is expected: up to ten in the
// general section of the line description, up to two elsewhere.
constexpr int separatori_generale = 10;
constexpr int separatori_record = 2;

void leggi_chiave(cammino_sorgente& c) {
  c.chiave = c.lettore.leggi_testo();
  c.campo_chiave = c.lettore.inizio_ultimo_campo();
  if (c.riga) *c.riga = c.chiave;
}

// Every record test of the section that accepts the keyword field in hand,
// in order, until a handler ends the walk.
seguito prova_record(cammino_sorgente& c, gestore_record& g, sezione z, bool con_curve) {
  const std::string chiave = c.chiave;
  const size_t campo = c.campo_chiave;
  bool accettato = false;
  for (const forma_record& f : forme(z)) {
    if (f.specie == specie_record::curva && !con_curve) continue;
    if (!f.annuncia(chiave)) continue;
    accettato = true;
    c.in_corso = record_letto{&f, f.specie, chiave, campo, {}, 0};
    if (const seguito e = g.record(c); e != seguito::avanti) return e;
    while (c.in_corso->valori.size() < f.campi.size()) c.leggi_valore();
    c.in_corso->fine = c.lettore.posizione;
    g.letto(*c.in_corso);
    c.in_corso.reset();
  }
  if (!accettato) g.ignorato(c, z);
  return seguito::avanti;
}

// The next keyword field after up to `separatori_record` separators; false at
// the end of the file, whose last field is not interpreted.
bool prossima_chiave(cammino_sorgente& c) {
  if (c.lettore.fine_file()) return false;
  leggi_chiave(c);
  if (c.lettore.fine_file()) return false;
  for (int k = 0; k < separatori_record && e_separatore(c.chiave); ++k) {
    leggi_chiave(c);
    if (c.lettore.fine_file()) return false;
  }
  return true;
}

seguito sezione_record(cammino_sorgente& c, gestore_record& g, sezione z, bool con_curve) {
  while (prossima_chiave(c))
    if (const seguito e = prova_record(c, g, z, con_curve); e != seguito::avanti) return e;
  return seguito::avanti;
}

}  // namespace

const campo_valore& cammino_sorgente::leggi_valore() {
  record_letto& r = in_corso.value();
  const forma_campo& f = r.forma->campi.at(r.valori.size());
  campo_valore v;
  if (f.testo)
    v.testo = lettore.leggi_testo();
  else
    v.numero = lettore.leggi_intero(f.bersaglio);
  v.inizio = lettore.inizio_ultimo_campo();
  r.valori.push_back(std::move(v));
  return r.valori.back();
}

bool cerca_generale_linea(cammino_sorgente& c) {
  if (c.lettore.fine_file()) return false;
  for (;;) {
    leggi_chiave(c);
    if (c.lettore.fine_file()) return false;
    if (e_inizio_generale(c.chiave)) {
      c.campo_generale = c.campo_chiave;
      return true;
    }
  }
}

// Separator reads here make no end-of-file test: a file ending in two
// separators fails as a read past its end.
seguito sezione_generale_linea(cammino_sorgente& c, gestore_record& g) {
  for (;;) {
    if (c.lettore.fine_file()) return seguito::avanti;
    leggi_chiave(c);
    if (c.lettore.fine_file()) return seguito::avanti;
    for (int k = 0; k < separatori_generale; ++k)
      if (e_separatore(c.chiave)) leggi_chiave(c);
    if (const seguito e = prova_record(c, g, sezione::generale_linea, false); e != seguito::avanti) return e;
    if (e_fine_generale(c.chiave)) return seguito::avanti;
  }
}

seguito sezione_dati_linea(cammino_sorgente& c, gestore_record& g, bool con_curve) {
  return sezione_record(c, g, sezione::dati_linea, con_curve);
}

bool cerca_generale_servizio(cammino_sorgente& c) {
  do leggi_chiave(c);
  while (!e_inizio_generale(c.chiave) && !c.lettore.fine_file());
  if (!e_inizio_generale(c.chiave)) return false;
  c.campo_generale = c.campo_chiave;
  return true;
}

seguito sezione_servizio(cammino_sorgente& c, gestore_record& g) {
  return sezione_record(c, g, sezione::servizio, false);
}

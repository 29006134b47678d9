#include "reader/esame_sorgenti.h"

#include <utility>

#include "reader/parole_linea.h"

namespace {

// Keeps every record whole and every keyword field that no test accepted.
struct raccolta : gestore_record {
  explicit raccolta(bool con_tracciato) : con_curve(con_tracciato) {}

  esame_sorgente e;
  bool con_curve;
  int valori_curva = 0;  // fields still to mark after a curve keyword that is not read

  seguito record(cammino_sorgente&) override { return seguito::avanti; }
  void letto(const record_letto& r) override { e.record.push_back(r); }
  void ignorato(const cammino_sorgente& c, sezione z) override {
    campo_ignorato i{c.chiave, c.campo_chiave, z == sezione::generale_linea, false};
    // A curve and its two values, read one by one as keyword fields when
    // curves are not read, are marked as such.
    if (z == sezione::dati_linea && !con_curve) {
      if (valori_curva > 0) i.curva_non_letta = true, --valori_curva;
      if (e_curva(i.testo)) i.curva_non_letta = true, valori_curva = 2;
    }
    e.ignorati.push_back(std::move(i));
  }
};

template <typename F>
esame_sorgente esamina(const std::string& testo, bool con_tracciato, F cammina) {
  cammino_sorgente c(testo);
  raccolta r(con_tracciato);
  try {
    cammina(c, r);
  } catch (const errore_lettura& x) {
    guasto_lettura g{x.campo.value_or(c.lettore.inizio_ultimo_campo()), x.what(), std::nullopt, c.in_corso};
    if (c.in_corso && c.in_corso->valori.size() < c.in_corso->forma->campi.size()) {
      const forma_campo& f = c.in_corso->forma->campi[c.in_corso->valori.size()];
      if (!f.testo) g.bersaglio = f.bersaglio;
    }
    r.e.guasto = std::move(g);
  }
  r.e.campo_generale = c.campo_generale;
  return std::move(r.e);
}

}  // namespace

esame_sorgente esamina_linea(const std::string& testo, bool con_tracciato) {
  return esamina(testo, con_tracciato, [con_tracciato](cammino_sorgente& c, raccolta& r) {
    if (!cerca_generale_linea(c)) return;
    sezione_generale_linea(c, r);
    sezione_dati_linea(c, r, con_tracciato);
  });
}

esame_sorgente esamina_servizio(const std::string& testo) {
  return esamina(testo, false, [](cammino_sorgente& c, raccolta& r) {
    if (cerca_generale_servizio(c)) sezione_servizio(c, r);
  });
}

campo_di_record trova_campo(const esame_sorgente& e, size_t campo) {
  auto cerca = [campo](const record_letto& r) -> campo_di_record {
    if (r.campo_chiave == campo) return {&r, -1};
    for (size_t i = 0; i < r.valori.size(); ++i)
      if (r.valori[i].inizio == campo) return {&r, static_cast<int>(i)};
    return {};
  };
  for (const record_letto& r : e.record)
    if (const campo_di_record t = cerca(r); t.record) return t;
  if (e.guasto && e.guasto->in_corso) {
    const campo_di_record t = cerca(*e.guasto->in_corso);
    if (t.record) return t;
    if (e.guasto->campo == campo) return {&*e.guasto->in_corso, static_cast<int>(e.guasto->in_corso->valori.size())};
  }
  return {};
}

#include "reader/esame_sorgenti.h"

#include <utility>

#include "reader/parole_linea.h"

namespace {

// Keyword fields that no test accepts are kept up to this many in each list,
// and so are the read failures past the first: a source of nothing but such
// fields (up to the 4 MiB a source may hold) must not take memory many times
// its size, and no author reads more diagnostics than this.
constexpr size_t massimo_ignorati = 10000;
constexpr size_t massimo_guasti_seguenti = 1000;

// Keeps every record whole and every keyword field that no test accepted;
// past the first read failure, into the lists of what lies beyond it.
struct raccolta : gestore_record {
  explicit raccolta(bool con_tracciato) : con_curve(con_tracciato) {}

  esame_sorgente e;
  bool con_curve;
  bool oltre = false;    // the walk resumed after a read failure
  int valori_curva = 0;  // fields still to mark after a curve keyword that is not read

  seguito record(cammino_sorgente&) override { return seguito::avanti; }
  void letto(const record_letto& r) override { (oltre ? e.record_seguenti : e.record).push_back(r); }
  void ignorato(const cammino_sorgente& c, sezione z) override {
    campo_ignorato i{c.chiave, c.campo_chiave, z == sezione::generale_linea, false};
    // A curve and its two values, read one by one as keyword fields when
    // curves are not read, are marked as such.
    if (z == sezione::dati_linea && !con_curve) {
      if (valori_curva > 0) i.curva_non_letta = true, --valori_curva;
      if (e_curva(i.testo)) i.curva_non_letta = true, valori_curva = 2;
    }
    std::vector<campo_ignorato>& lista = oltre ? e.ignorati_seguenti : e.ignorati;
    if (lista.size() < massimo_ignorati) lista.push_back(std::move(i));
  }
};

guasto_lettura guasto_di(const errore_lettura& x, const cammino_sorgente& c) {
  guasto_lettura g{x.campo.value_or(c.lettore.inizio_ultimo_campo()), x.what(), std::nullopt, c.in_corso};
  if (c.in_corso && c.in_corso->valori.size() < c.in_corso->forma->campi.size()) {
    const forma_campo& f = c.in_corso->forma->campi[c.in_corso->valori.size()];
    if (!f.testo) g.bersaglio = f.bersaglio;
  }
  return g;
}

// The start of the line after the one that holds `campo`: after the next LF,
// so that a file of LF line ends resumes line by line too. The file's size
// when there is none.
size_t riga_seguente(const std::string& testo, size_t campo) {
  const size_t a_capo = testo.find('\n', campo);
  return a_capo == std::string::npos ? testo.size() : a_capo + 1;
}

// `cammina(c, r, fase)` walks from section `fase` on (0 before the general
// section, 1 inside it, 2 past it) and keeps `fase` up to date.
template <typename F>
esame_sorgente esamina(const std::string& testo, bool con_tracciato, F cammina) {
  cammino_sorgente c(testo);
  raccolta r(con_tracciato);
  int fase = 0;
  for (;;) {
    try {
      cammina(c, r, fase);
      break;
    } catch (const errore_lettura& x) {
      guasto_lettura g = guasto_di(x, c);
      const size_t campo = g.campo;
      if (!r.oltre)
        r.e.guasto = std::move(g);
      else if (r.e.guasti_seguenti.size() < massimo_guasti_seguenti)
        r.e.guasti_seguenti.push_back(std::move(g));
      else
        break;  // enough said about this file
      // Before the general section there is nothing to resume. Else the walk
      // goes on at the start of the next line: a record abandoned in its
      // middle loses the fields after the refused one, and its line's rest.
      const size_t da = riga_seguente(testo, campo);
      if (fase == 0 || da >= testo.size()) break;
      r.oltre = true;
      c.in_corso.reset();
      c.lettore.posizione = da;
    }
  }
  r.e.campo_generale = c.campo_generale;
  return std::move(r.e);
}

}  // namespace

esame_sorgente esamina_linea(const std::string& testo, bool con_tracciato) {
  return esamina(testo, con_tracciato, [con_tracciato](cammino_sorgente& c, raccolta& r, int& fase) {
    if (fase == 0) {
      if (!cerca_generale_linea(c)) return;
      fase = 1;
    }
    if (fase == 1) {
      sezione_generale_linea(c, r);
      fase = 2;
    }
    sezione_dati_linea(c, r, con_tracciato);
  });
}

esame_sorgente esamina_servizio(const std::string& testo) {
  return esamina(testo, false, [](cammino_sorgente& c, raccolta& r, int& fase) {
    if (fase == 0) {
      if (!cerca_generale_servizio(c)) return;
      fase = 2;
    }
    sezione_servizio(c, r);
  });
}

esame_sorgente intero_esame(const esame_sorgente& e) {
  esame_sorgente t = e;
  t.record.insert(t.record.end(), e.record_seguenti.begin(), e.record_seguenti.end());
  t.ignorati.insert(t.ignorati.end(), e.ignorati_seguenti.begin(), e.ignorati_seguenti.end());
  t.record_seguenti.clear();
  t.ignorati_seguenti.clear();
  return t;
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

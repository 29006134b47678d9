#include "scenario/build/esame_sorgenti.h"

#include <array>
#include <utility>

#include "reader/parole_linea.h"
#include "reader/parole_servizio.h"

namespace {

using L = larghezza;
constexpr L i32 = L::intero_32, i16 = L::intero_16, n8 = L::naturale_8;

// A record kind: the test that announces it, and the widths of its integer
// fields, followed by one text field when `con_testo`.
struct forma_record {
  bool (*annuncia)(std::string_view);
  specie_record specie;
  std::vector<larghezza> interi;
  bool con_testo = false;
};

// The tests of each part, in the order in which the loaders make them.
const std::vector<forma_record>& forme_generale() {
  static const std::vector<forma_record> f = {
      {e_lunghezza_percorso, specie_record::lunghezza_percorso, {i32}},
      {e_progressiva_tre, specie_record::progressiva_tre, {i32, i32, i32}},
      {e_progressiva_due, specie_record::progressiva_due, {i32, i32, i32}},
      {e_progressiva_uno, specie_record::progressiva_uno, {i32, i32, i32}},
      {e_sfondo_uno, specie_record::sfondo_uno, {i32}},
      {e_sfondo_due, specie_record::sfondo_due, {i32}},
      {e_sfondo_tre, specie_record::sfondo_tre, {i32}},
      {e_ripetizione_segnali, specie_record::ripetizione_segnali, {i32, i32}},
  };
  return f;
}

const std::vector<forma_record>& forme_dati() {
  static const std::vector<forma_record> f = {
      {e_pendenza, specie_record::pendenza, {i32, i32}},
      {e_curva, specie_record::curva, {i32, i32}},
      {e_montagna, specie_record::montagna, {i32, i32, i32}},
      {e_indicatori_v_max, specie_record::indicatori_v_max, std::vector<larghezza>(9, i32)},
      {e_cartello, specie_record::cartello, {i32}, true},
  };
  return f;
}

const std::vector<forma_record>& forme_servizio() {
  static const std::vector<forma_record> f = {
      {annuncia_massa_frenata, specie_record::massa_frenata, {i32}},
      {annuncia_vetture, specie_record::vetture, {i32}},
      {annuncia_velocita, specie_record::velocita, {i32, i32}},
      {annuncia_aderenza, specie_record::aderenza, {i32, i32}},
      {annuncia_orologio, specie_record::orologio, {i16, i16, i16}},
      {annuncia_sabbia, specie_record::sabbia, {i16}},
      {annuncia_segnale, specie_record::segnale, std::vector<larghezza>(11, i32)},
      {annuncia_rallentamento, specie_record::rallentamento, std::vector<larghezza>(6, i32)},
      {annuncia_abbattimento, specie_record::abbattimento, {i32, i32}},
      {annuncia_stazione,
       specie_record::stazione,
       {i32, n8, i32, n8, n8, n8, i16, i16, n8, i16, i16, i16, n8, i32, i32, i32},
       true},
  };
  return f;
}

struct cammino {
  explicit cammino(const std::string& testo) : r(testo) {}

  lettore_campi r;
  esame_sorgente e;
  std::optional<record_letto> corrente;
  std::optional<larghezza> bersaglio;
  std::string parola;  // the keyword field in hand
  size_t campo_parola = 0;

  void leggi_parola() {
    parola = r.leggi_testo();
    campo_parola = r.inizio_ultimo_campo();
  }

  void leggi_record(const forma_record& f) {
    corrente = record_letto{f.specie, parola, campo_parola, {}, 0};
    for (const larghezza l : f.interi) {
      bersaglio = l;
      const int32_t v = r.leggi_intero(l);
      corrente->valori.push_back({r.inizio_ultimo_campo(), v, {}});
    }
    bersaglio.reset();
    if (f.con_testo) {
      std::string t = r.leggi_testo();
      corrente->valori.push_back({r.inizio_ultimo_campo(), 0, std::move(t)});
    }
    corrente->fine = r.posizione;
    e.record.push_back(std::move(*corrente));
    corrente.reset();
  }

  // Every test of `forme` that accepts the keyword field reads its record;
  // a field that none accepts is noted. False when none accepted.
  bool prova(const std::vector<forma_record>& forme, bool con_curve, bool generale) {
    const std::string chiave = parola;
    bool accettato = false;
    for (const forma_record& f : forme) {
      if (f.specie == specie_record::curva && !con_curve) continue;
      if (!f.annuncia(chiave)) continue;
      leggi_record(f);
      accettato = true;
    }
    if (!accettato) e.ignorati.push_back({chiave, campo_parola, generale, false});
    return accettato;
  }
};

// ---- Line description ----

bool cerca_generale_linea(cammino& c) {
  if (c.r.fine_file()) return false;
  for (;;) {
    c.leggi_parola();
    if (c.r.fine_file()) return false;
    if (e_inizio_generale(c.parola)) {
      c.e.campo_generale = c.campo_parola;
      return true;
    }
  }
}

// Up to ten separators in a row, with no end-of-file test between them.
void sezione_generale(cammino& c) {
  for (;;) {
    if (c.r.fine_file()) return;
    c.leggi_parola();
    if (c.r.fine_file()) return;
    for (int k = 0; k < 10; ++k)
      if (e_separatore(c.parola)) c.leggi_parola();
    c.prova(forme_generale(), false, true);
    if (e_fine_generale(c.parola)) return;
  }
}

// A curve and its two values, read one by one as keyword fields when curves
// are not read, are marked as such.
void segna_curva_non_letta(cammino& c, int& seguenti) {
  if (c.e.ignorati.empty() || c.e.ignorati.back().inizio != c.campo_parola) return;
  campo_ignorato& i = c.e.ignorati.back();
  if (seguenti > 0) {
    i.curva_non_letta = true;
    --seguenti;
  }
  if (e_curva(i.testo)) i.curva_non_letta = true, seguenti = 2;
}

void sezione_dati(cammino& c, bool con_tracciato) {
  int valori_curva = 0;
  for (;;) {
    if (c.r.fine_file()) return;
    c.leggi_parola();
    if (c.r.fine_file()) return;
    for (int k = 0; k < 2 && e_separatore(c.parola); ++k) {
      c.leggi_parola();
      if (c.r.fine_file()) return;
    }
    c.prova(forme_dati(), con_tracciato, false);
    if (!con_tracciato) segna_curva_non_letta(c, valori_curva);
  }
}

// ---- Service description ----

void cerca_generale_servizio(cammino& c) {
  do {
    c.leggi_parola();
  } while (!apre_generale(c.parola) && !c.r.fine_file());
  if (apre_generale(c.parola)) c.e.campo_generale = c.campo_parola;
}

bool leggi_chiave_servizio(cammino& c) {
  if (c.r.fine_file()) return false;
  c.leggi_parola();
  if (c.r.fine_file()) return false;
  for (int k = 0; k < 2 && separatore(c.parola); ++k) {
    c.leggi_parola();
    if (c.r.fine_file()) return false;
  }
  return true;
}

void record_servizio(cammino& c) {
  while (leggi_chiave_servizio(c)) c.prova(forme_servizio(), false, false);
}

template <typename F>
esame_sorgente esamina(const std::string& testo, F cammina) {
  cammino c(testo);
  try {
    cammina(c);
  } catch (const errore_lettura& x) {
    const size_t campo = x.inizio_campo != errore_lettura::senza_campo ? x.inizio_campo : c.r.inizio_ultimo_campo();
    c.e.guasto = guasto_lettura{campo, x.what(), c.bersaglio, c.corrente};
  }
  return std::move(c.e);
}

}  // namespace

esame_sorgente esamina_linea(const std::string& testo, bool con_tracciato) {
  return esamina(testo, [&](cammino& c) {
    if (!cerca_generale_linea(c)) return;
    sezione_generale(c);
    sezione_dati(c, con_tracciato);
  });
}

esame_sorgente esamina_servizio(const std::string& testo) {
  return esamina(testo, [](cammino& c) {
    cerca_generale_servizio(c);
    if (c.e.campo_generale) record_servizio(c);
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

const char* nome_record(specie_record s) {
  static constexpr std::array<const char*, 23> nomi = {
      "la lunghezza del percorso",
      "la progressiva chilometrica «tre»",
      "la progressiva chilometrica «due»",
      "la progressiva chilometrica «uno»",
      "lo sfondo «uno»",
      "lo sfondo «due»",
      "lo sfondo «tre»",
      "la ripetizione dei segnali",
      "la pendenza",
      "la curva",
      "la galleria",
      "l'indicatore di velocità massima",
      "il cartello indicatore",
      "la percentuale di massa frenata",
      "il numero di vetture",
      "il limite di velocità",
      "l'aderenza",
      "l'orologio",
      "la sabbia",
      "il segnale",
      "il rallentamento",
      "il punto di abbattimento",
      "la stazione",
  };
  return nomi[static_cast<size_t>(s)];
}

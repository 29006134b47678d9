/*
 * Runs the motion analyses on a finished build and turns their results into Italian diagnostics, a
 * text table and JSON. analizza_moto is the root: it derives the route, obtains the runs and fills
 * an esito_moto, which the other functions read without computing motion again. The same
 * opzioni_moto has to go to the analysis and to the functions that describe it, because the
 * messages quote its gradient direction and its severity depends on con_orario. aggiunta_moto
 * chains these steps into a callback for the report. Station and restriction indices in the
 * results point into the percorso of the same esito_moto.
 */
#include "motion/analisi_moto.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <system_error>

#include "core/codici_errore.h"
#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "diagnostics/avvisi.h"
#include "motion/costanti_moto.h"
#include "reader/esame_sorgenti.h"
#include "route/elementi_percorso.h"

namespace {

using std::to_string;

// Rounds to the nearest whole number, halves away from zero. It also serves speeds and seconds,
// since it adds no unit.
std::string metri(double m) { return to_string(std::lround(m)); }

// "12,4": one decimal, with a comma.
std::string decimale(double x) {
  char t[32];
  std::snprintf(t, sizeof t, "%.1f", x);
  std::string s = t;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string km(double m) { return decimale(m / 1000); }

std::string verso(const opzioni_moto& o) { return testo_verso(o.verso); }

// The part shared by findings that have a place. It sets `dove`, which the sort in
// diagnostiche_moto dereferences; callers add `metri` themselves.
diagnostica in_servizio(tipo_avviso t, gravita g, size_t campo, std::string messaggio) {
  diagnostica d;
  d.livello = g;
  d.tipo = nome_avviso(t);
  d.dove = luogo{sorgente_servizio, campo};
  d.messaggio = std::move(messaggio);
  return d;
}

std::string rallentamento_testo(const rallentamento_moto& r) {
  return "il rallentamento a " + metri(r.velocita) + " km/h da " + metri(r.inizio) + " m";
}

// `r` must be the restriction that `v.indice` points to. The figures are rounded one by one, so
// the parts may differ from the total by a metre: 448 and 915 can stand beside 1362.
diagnostica rallentamento_vicino(const verifica_rallentamento& v, const rallentamento_moto& r, const opzioni_moto& o) {
  std::string m = rallentamento_testo(r);
  if (v.con_avviso)
    m += " ha l'avviso " + metri(v.disponibili) + " m prima, dove vale " + metri(v.velocita_avviso) +
         " km/h: per scendere a " + metri(r.velocita) + " km/h il treno ha bisogno di " + metri(v.necessari) + " m (" +
         metri(v.reazione) + " nei " + decimale(v.tempo_reazione) + " s della reazione e dell'intervento del freno, " +
         metri(v.frenatura) + " di frenatura; " + verso(o) + "), più dei " + metri(v.disponibili) +
         " m che l'avviso gli lascia";
  else
    m += ", che comincia entro " + metri(moto::inizio_con_avviso) +
         " m, non ha avviso: partito da fermo a 0 m, il treno supera i " + metri(r.velocita) + " km/h già a " +
         metri(v.oltre_da) + " m e può arrivare al suo inizio a " + metri(v.velocita_raggiungibile) + " km/h (" +
         verso(o) + ")";
  diagnostica d = in_servizio(tipo_avviso::rallentamento_vicino, gravita::avviso, r.campo, m);
  d.metri = std::lround(r.inizio);
  return d;
}

std::string coppia_testo(const coppia_orario& c, const percorso_moto& p) {
  const stazione_moto& a = p.stazioni[c.da];
  const stazione_moto& b = p.stazioni[c.a];
  return "da " + a.nome + " (" + testo_orario(a.orario) + ") a " + b.nome + " (" + testo_orario(b.orario) +
         ") l'orario dà " + testo_durata(static_cast<double>(c.orario)) + " per " + km(c.metri) + " km";
}

// Expects a pair that is impossible or tight: whatever is not `impossibile` gets the text about
// the least dwell.
diagnostica orario(const coppia_orario& c, const percorso_moto& p, const opzioni_moto& o) {
  const stazione_moto& b = p.stazioni[c.a];
  if (c.impossibile) {
    std::string m = coppia_testo(c, p) + ", ma la corsa più veloce ne impiega almeno " + testo_durata(c.senza_fermate) +
                    " anche senza fermarsi (" + testo_durata(c.minimo) + " con le fermate; " + verso(o) + ")";
    // The hint names the option that shows the margins, so it is left out when that option is
    // already on.
    if (!o.con_orario) m += "; scenario check --orario dà il margine di ogni coppia di stazioni";
    diagnostica d =
        in_servizio(tipo_avviso::orario_impossibile, o.con_orario ? gravita::avviso : gravita::nota, b.campo, m);
    d.metri = std::lround(b.posizione);
    return d;
  }
  // For example, with 8:50 in the timetable and a minimum of 8:31, the run fits, but 511 + 30 =
  // 541 s, or 9:01, does not.
  diagnostica d =
      in_servizio(tipo_avviso::orario_stretto, gravita::avviso, b.campo,
                  coppia_testo(c, p) + ": la corsa più veloce con le fermate ne impiega " + testo_durata(c.minimo) +
                      " e, con la sosta minima di " + metri(moto::sosta_minima) + " s, ne servono " +
                      testo_durata(c.minimo + moto::sosta_minima) + " (" + verso(o) + ")");
  d.metri = std::lround(b.posizione);
  return d;
}

std::string colonna(std::string t, size_t larghezza) {
  // Widths in characters: the names are UTF-8.
  size_t n = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped, so a two-byte accented letter
  // counts as one character.
  for (const char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // The comparison also guards the unsigned subtraction: text wider than the column is returned
  // whole, without padding.
  if (n < larghezza) t.append(larghezza - n, ' ');
  return t;
}

// Whether a pair's time is below the run with the stops' plus the least
// dwell: the run without the stops is never slower than the one with them,
// so a pair above that is neither impossible nor tight.
bool forse_impossibile(const std::vector<coppia_orario>& coppie) {
  for (const coppia_orario& c : coppie)
    if (static_cast<double>(c.orario) < c.minimo + moto::sosta_minima) return true;
  return false;
}

}  // namespace

std::string testo_durata(double secondi) {
  // Rounding comes before the split into minutes and seconds, so 479.6 gives 8:00 and not 7:60.
  const long long s = std::llround(secondi);
  // The sign is written apart, because dividing a negative number would put it on both parts. -90
  // gives -1:30, while -0.4 has already become 0 and gets no sign.
  const long long a = s < 0 ? -s : s;
  char t[40];
  std::snprintf(t, sizeof t, "%s%lld:%02lld", s < 0 ? "-" : "", a / 60, a % 60);
  return t;
}

opzioni_moto opzioni_con_treno(const std::filesystem::path& cartella, const std::string& nome_linea,
                               const std::string& numero_treno) {
  opzioni_moto o;
  const std::filesystem::path f = cartella / nome_file_treno(nome_linea, numero_treno);
  std::error_code e;
  // With the error_code overload a failed lookup does not throw: it counts as no file, and the
  // defaults stay without any finding.
  if (!std::filesystem::exists(f, e)) return o;
  // Set before reading, so that diagnostiche_moto can name the file even when it is refused.
  o.file_treno = f.filename().string();
  try {
    lettura_treno l = leggi_treno(leggi_file(f, limite_sorgente));
    // All or nothing: a single refused line keeps the default train, and nothing of the partly
    // read one is used.
    if (l.errori.empty())
      o.treno = std::move(l.treno);
    else
      o.errori_treno = std::move(l.errori);
  } catch (const guasto_esecuzione& g) {
    o.errori_treno.push_back(g.what());
  }
  return o;
}

esito_moto analizza_moto(const risultato_costruzione& x, const opzioni_moto& o, const esame_sorgente* servizio) {
  esito_moto e;
  // These early returns leave `analizzato` false, and `perche_no` carries the reason that
  // stampa_orario prints.
  if (!x.avviata || x.fatale || x.guasto || x.s.codice_errore != codice::nessuno || x.s.celle.empty()) {
    e.perche_no = "la costruzione non è riuscita o ha registrato un codice di errore";
    return e;
  }
  e.percorso = servizio ? percorso_di(x.s, *servizio) : percorso_di(x.s, esamina_servizio(x.testo_servizio));
  // Without the whole analyses only the timetable's pairs read the runs:
  // only their times at the stations with a time are kept.
  std::vector<double> stazioni_con_orario;
  // A time of 0 means that the station has none; the runs use the same test to choose their stops.
  for (const stazione_moto& s : e.percorso.stazioni)
    if (s.orario != 0) stazioni_con_orario.push_back(s.posizione);
  // Called with the finished run with the stops, to decide whether the other one is needed. The
  // empty run stands in for the one not yet made, which is enough because forse_impossibile reads
  // just `orario` and `minimo`.
  const auto senza_se = [&](const corsa_moto& con) {
    return o.completa || forse_impossibile(margini_orario(e.percorso, con, corsa_moto{}));
  };
  // Null asks for whole curves. Otherwise it points to the local vector, which must live until the
  // runs are done.
  const std::vector<double>* solo_a = o.completa ? nullptr : &stazioni_con_orario;
  corse_moto c = o.comuni ? o.comuni->corse(e.percorso, o.treno, o.verso, senza_se, solo_a)
                          : corse_piu_veloci(e.percorso, o.treno, o.verso, senza_se, solo_a);
  e.con_fermate = std::move(c.con_fermate);
  e.senza_fermate = std::move(c.senza_fermate);
  // A limit of 0 km/h leaves no run to measure, so the checks below are skipped. The route stays
  // filled in the result.
  if (e.con_fermate.fermo_a) {
    e.perche_no = "il limite di velocità è 0 km/h a " + metri(*e.con_fermate.fermo_a) + " m";
    return e;
  }
  e.rallentamenti = verifica_rallentamenti(e.percorso, o.treno, o.verso);
  if (o.completa) e.punti = punti_frenatura(e.percorso, o.treno, o.verso);
  // In the reduced analysis `senza_fermate` may be empty here; that happens when no pair is below
  // its minimum plus the dwell, so no diagnostic depends on it.
  e.orario = margini_orario(e.percorso, e.con_fermate, e.senza_fermate);
  e.analizzato = true;
  return e;
}

std::vector<diagnostica> diagnostiche_moto(const esito_moto& e, const opzioni_moto& o) {
  std::vector<diagnostica> d;
  if (e.analizzato) {
    for (const verifica_rallentamento& v : e.rallentamenti)
      if (v.troppo_vicino) d.push_back(rallentamento_vicino(v, e.percorso.rallentamenti[v.indice], o));
    // An impossible pair is reported with or without --orario, a tight one just with it.
    for (const coppia_orario& c : e.orario)
      if (c.impossibile || (c.stretta && o.con_orario)) d.push_back(orario(c, e.percorso, o));
    // Merges the two lists into source order. Being stable, it keeps restrictions before pairs,
    // and pairs in timetable order, when they share a field.
    std::stable_sort(d.begin(), d.end(),
                     [](const diagnostica& a, const diagnostica& b) { return a.dove->campo < b.dove->campo; });
  }
  // Added after the sort because these have no `dove` to compare, and outside the test above so
  // that a refused train file is reported even when the analyses did not run.
  for (const std::string& m : o.errori_treno) {
    diagnostica x;
    x.livello = gravita::avviso;
    x.tipo = nome_avviso(tipo_avviso::file_treno);
    x.messaggio = "il file del treno " + o.file_treno + " non è preso, e valgono i valori predefiniti: " + m;
    d.push_back(std::move(x));
  }
  return d;
}

void stampa_orario(std::ostream& out, const esito_moto& e, const opzioni_moto& o) {
  if (!e.analizzato) {
    out << "nessuna tabella dell'orario: " << e.perche_no << '\n';
    return;
  }
  size_t nomi = 2;
  // A width of 0 adds no padding, so this is the name's length in bytes. It is never below its
  // length in characters, so every name fits its column.
  for (const stazione_moto& s : e.percorso.stazioni) nomi = std::max(nomi, colonna(s.nome, 0).size());
  nomi += 2;
  out << colonna("da", nomi) << colonna("a", nomi) << colonna("km", 8) << colonna("orario", 9) << colonna("minimo", 9)
      << "margine\n";
  for (const coppia_orario& c : e.orario)
    out << colonna(e.percorso.stazioni[c.da].nome, nomi) << colonna(e.percorso.stazioni[c.a].nome, nomi)
        << colonna(km(c.metri), 8) << colonna(testo_durata(static_cast<double>(c.orario)), 9)
        << colonna(testo_durata(c.minimo), 9) << testo_durata(c.margine)
        << (c.impossibile ? "  impossibile"
            : c.stretta   ? "  senza la sosta minima"
                          : "")
        << '\n';
  out << "minimo: la corsa più veloce che si ferma a entrambe; " << verso(o) << '\n';
}

nlohmann::json rallentamenti_json(const esito_moto& e) {
  nlohmann::json j = nlohmann::json::array();
  for (const verifica_rallentamento& v : e.rallentamenti) {
    const rallentamento_moto& r = e.percorso.rallentamenti[v.indice];
    nlohmann::json x = {{"inizio", r.inizio},
                        {"velocita", r.velocita},
                        {"con_avviso", v.con_avviso},
                        {"troppo_vicino", v.troppo_vicino}};
    // The members depend on `con_avviso`, so a reader of the JSON must test it before taking the
    // distances or the reachable speed.
    if (v.con_avviso) {
      x["velocita_all_avviso"] = v.velocita_avviso;
      x["metri_disponibili"] = v.disponibili;
      x["metri_necessari"] = std::round(v.necessari);
      x["metri_reazione"] = std::round(v.reazione);
      x["metri_frenatura"] = std::round(v.frenatura);
    } else {
      x["velocita_raggiungibile"] = std::round(v.velocita_raggiungibile);
    }
    j.push_back(std::move(x));
  }
  return j;
}

// Gives an empty array when the analysis ran without `completa`, since the braking points are then
// not computed.
nlohmann::json punti_json(const esito_moto& e) {
  nlohmann::json j = nlohmann::json::array();
  for (const punto_frenatura& p : e.punti)
    j.push_back({{"calo", p.calo},
                 {"da", p.da},
                 {"a", p.a},
                 {"inizio_frenatura", std::round(p.inizio)},
                 {"punto", std::round(p.punto)}});
  return j;
}

// Kilometres keep the metre (13912.4 m gives 13.912) and run times a tenth of a second, finer than
// the table's whole seconds.
nlohmann::json orario_json(const esito_moto& e) {
  nlohmann::json j = nlohmann::json::array();
  for (const coppia_orario& c : e.orario)
    j.push_back({{"da", e.percorso.stazioni[c.da].nome},
                 {"a", e.percorso.stazioni[c.a].nome},
                 {"km", std::round(c.metri) / 1000},
                 {"orario", c.orario},
                 {"minimo", std::round(c.minimo * 10) / 10},
                 {"minimo_senza_fermate", std::round(c.senza_fermate * 10) / 10},
                 {"margine", std::round(c.margine * 10) / 10},
                 {"impossibile", c.impossibile},
                 {"senza_sosta_minima", c.stretta}});
  return j;
}

aggiunta_rapporto aggiunta_moto(const opzioni_moto& o, esito_moto* esito) {
  // The options are copied into the callback, which may therefore outlive the caller's. `esito` is
  // a bare pointer and must still be valid when the callback runs.
  return [o, esito](const risultato_costruzione& x, rapporto& p) {
    esito_moto e = analizza_moto(x, o, p.esame_servizio);
    aggiungi_diagnostiche(p, diagnostiche_moto(e, o));
    if (o.con_orario) {
      p.supplemento["orario"] = orario_json(e);
      p.supplemento["rallentamenti"] = rallentamenti_json(e);
      p.supplemento["punti_frenatura"] = punti_json(e);
      p.supplemento["pendenze"] = verso(o);
    }
    // Moved out last, because the diagnostics and the JSON above still read `e`.
    if (esito) *esito = std::move(e);
  };
}

#include "scenario/serve/anteprima.h"

#include <algorithm>
#include <cmath>

#include "compaction/memo_montagna.h"
#include "core/codifica_testo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"
#include "format/file_binari.h"
#include "reader/esame_sorgenti.h"
#include "route/elementi_percorso.h"
#include "diagnostics/posto_testo.h"
#include "diagnostics/rapporto.h"
#include "motion/analisi_moto.h"

using json = nlohmann::json;

namespace {

// Plan coordinates go to the page to the centimetre: enough for any zoom a
// screen can show, and short.
double cm(double v) { return std::round(v * 100) / 100; }

// The plan point of route position `p`: the metre nearest to it among those
// drawn, or the nearest present one before it. Null without a plan.
json punto_di(const immagine_costruzione& im, double p) {
  if (!im.metri) return nullptr;
  const auto [primo, ultimo] = *im.metri;
  auto m = static_cast<int32_t>(std::clamp(std::nearbyint(p), double(primo), double(ultimo)));
  const tracciato_metri& t = *tracciato_di(im);
  while (m > primo && !presente(t, m)) --m;
  return json::array({cm(t.x(m)), cm(t.y(m))});
}

json estensione(const immagine_costruzione& im) {
  if (!im.metri) return nullptr;
  const tracciato_metri& t = *tracciato_di(im);
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int32_t m = im.metri->first; m <= im.metri->second; ++m) {
    if (!presente(t, m)) continue;
    const double x = t.x(m), y = t.y(m);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return {{"x0", cm(x0)}, {"y0", cm(y0)}, {"x1", cm(x1)}, {"y1", cm(y1)}};
}

// The lines of a source, counted as trova_posto counts them (at every LF),
// found by a binary search: a route of thousands of records would take a
// walk from the start of the file for each.
struct righe_sorgente {
  const std::string& testo;
  std::vector<size_t> inizi{0};
  explicit righe_sorgente(const std::string& t) : testo(t) {
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i] == '\n') inizi.push_back(i + 1);
  }
  // The line (from 1) holding byte `scarto`, and its text without its line end.
  std::pair<size_t, std::string> riga(size_t scarto) const {
    const size_t n = static_cast<size_t>(std::upper_bound(inizi.begin(), inizi.end(), scarto) - inizi.begin());
    const size_t da = inizi[n - 1];
    size_t a = n < inizi.size() ? inizi[n] - 1 : testo.size();
    if (a > da && testo[a - 1] == '\r' && n < inizi.size()) --a;
    return {n, testo.substr(da, a - da)};
  }
};

// A source record as the hover shows it: its name, where it stands and the
// values of its fields, whose names, units and meanings go once per kind of
// record in "forme" (forme_json).
json record_json(const record_letto& r, const std::string& nome_file, const righe_sorgente& righe) {
  const auto [riga, testo_riga] = righe.riga(r.campo_chiave);
  json valori = json::array();
  for (size_t i = 0; i < r.valori.size() && i < r.forma->campi.size(); ++i)
    valori.push_back(r.forma->campi[i].testo ? json(testo_visibile(r.valori[i].testo)) : json(r.valori[i].numero));
  return {{"record", r.forma->nome},
          {"file", nome_file},
          {"riga", riga},
          {"testo_riga", testo_visibile(testo_riga, 400)},
          {"valori", valori}};
}

// The fields of the records the hover shows, from the shapes table.
json forme_json() {
  json f = json::object();
  for (const specie_record k : {specie_record::stazione, specie_record::segnale, specie_record::rallentamento,
                                specie_record::cartello, specie_record::montagna}) {
    json campi = json::array();
    for (const forma_campo& c : forma(k).campi)
      campi.push_back({{"nome", c.nome}, {"unita", c.unita}, {"significato", c.significato}});
    f[forma(k).nome] = campi;
  }
  return f;
}

int32_t valore(const record_letto& r, size_t i) { return i < r.valori.size() ? r.valori[i].numero : 0; }

// The cell metre of a point feature at position p: cell p / 50 + 1.
double metro_cella(int32_t p) { return (static_cast<double>(p / metri_cella) + 1) * metri_per_cella; }

// Why a tunnel record has no run of cells on the plan.
const char* galleria_non_disegnata(const stato_scenario& s, const record_letto& rl, bool registrata) {
  if (!registrata) return "la lettura della linea finisce prima di questa galleria: la costruzione non la contiene";
  const celle_montagna m = celle_di_montagna(valore(rl, 0), valore(rl, 1));
  if (std::max<int64_t>(m.prima, 0) > std::min<int64_t>(m.ultima, s.ultima_cella))
    return "la galleria non copre nessuna cella del percorso";
  if (static_cast<uint8_t>(valore(rl, 2) > 10 ? valore(rl, 2) - 10 : valore(rl, 2)) == 0)
    return "il suo tipo scrive 0 nelle celle: nessuna galleria";
  return "le gallerie che vengono dopo nella descrizione della linea coprono tutte le sue celle";
}

// The tunnels as the page draws them: one element per tunnel record of the
// line description, with the runs of cells it wrote last ("tratti", [da, a,
// kind] in route metres), none when the build kept none of its cells
// ("perche_no" says why). The k-th tunnel of the build's lists is the k-th
// tunnel record, as the loader registers them in file order; a run that no
// record accounts for goes as an element of its own, with no source.
json elementi_gallerie(const immagine_costruzione& im, const esame_sorgente& linea, const std::string& nome_file,
                       const righe_sorgente& righe) {
  const stato_scenario& s = im.s;
  std::vector<const record_letto*> montagne;
  for (const record_letto& rl : linea.record)
    if (rl.specie == specie_record::montagna) montagne.push_back(&rl);
  const size_t registrate = static_cast<size_t>(std::clamp(s.numero_montagne, 0, massimo_montagne));
  const auto sua = [&](int k) {
    const size_t i = static_cast<size_t>(k);
    return k >= 1 && i <= registrate && i <= montagne.size() && valore(*montagne[i - 1], 0) == s.inizio_montagne[i] &&
           valore(*montagne[i - 1], 1) == s.fine_montagne[i];
  };
  json gallerie = json::array(), senza_record = json::array();
  for (const record_letto* rl : montagne) {
    json e = {{"posizione", valore(*rl, 0)}, {"fine", valore(*rl, 1)}, {"tipo", valore(*rl, 2)}};
    e["tratti"] = json::array();
    e["sorgente"] = record_json(*rl, nome_file, righe);
    gallerie.push_back(std::move(e));
  }
  for (const tratto_montagna& t : gallerie_per_montagna(s)) {
    const json tratto = {static_cast<double>(t.tratto.prima) * metri_per_cella,
                         static_cast<double>(t.tratto.ultima + 1) * metri_per_cella, t.tratto.galleria};
    if (sua(t.montagna))
      gallerie[static_cast<size_t>(t.montagna - 1)]["tratti"].push_back(tratto);
    else
      senza_record.push_back({{"tratti", json::array({tratto})}, {"tipo", t.tratto.galleria}, {"sorgente", nullptr}});
  }
  for (size_t i = 0; i < gallerie.size(); ++i) {
    json& e = gallerie[i];
    if (e["tratti"].empty())
      e["perche_no"] = galleria_non_disegnata(s, *montagne[i], i < registrate);
    else
      e["punto"] = punto_di(im, e["tratti"][0][0].get<double>());
  }
  for (json& e : senza_record) {
    e["punto"] = punto_di(im, e["tratti"][0][0].get<double>());
    gallerie.push_back(std::move(e));
  }
  return gallerie;
}

// Every element of the picture that stands for a source record gets its key,
// "kind/index", and "righe" maps each file and line to the keys of the
// elements whose record is on it: the one answer to "which element is the
// editor's cursor on", which the page only looks up.
void indice_righe(immagine_costruzione& im) {
  json righe = json::object();
  for (const char* quale : {"stazioni", "segnali", "rallentamenti", "cartelli", "gallerie"}) {
    json& lista = im.elementi[quale];
    for (size_t i = 0; i < lista.size(); ++i) {
      json& e = lista[i];
      const std::string chiave = std::string(quale) + "/" + std::to_string(i);
      e["chiave"] = chiave;
      const json& sorgente = e["sorgente"];
      if (!sorgente.is_object()) continue;
      json& su_riga = righe[sorgente["file"].get<std::string>()][std::to_string(sorgente["riga"].get<size_t>())];
      if (su_riga.is_null()) su_riga = json::array();
      su_riga.push_back(chiave);
    }
  }
  im.elementi["righe"] = std::move(righe);
}

void elementi_sorgenti(immagine_costruzione& im, const richiesta_costruzione& r, const risultato_costruzione& x) {
  json stazioni = json::array(), segnali = json::array(), rallentamenti = json::array(), cartelli = json::array();
  const esame_sorgente linea = esamina_linea(x.testo_linea, r.con_tracciato);
  const esame_sorgente servizio = esamina_servizio(x.testo_servizio);
  const righe_sorgente righe_linea(x.testo_linea), righe_servizio(x.testo_servizio);
  for (const record_letto& rl : servizio.record) {
    json e;
    switch (rl.specie) {
      case specie_record::stazione:
        e = {{"nome", rl.valori.size() == 17 ? testo_visibile(rl.valori[16].testo) : ""}, {"posizione", valore(rl, 0)}};
        e["punto"] = punto_di(im, valore(rl, 0));
        e["sorgente"] = record_json(rl, r.servizio.string(), righe_servizio);
        stazioni.push_back(e);
        break;
      case specie_record::segnale:
        e = {{"posizione", metro_cella(valore(rl, 0))}};
        e["punto"] = punto_di(im, metro_cella(valore(rl, 0)));
        e["sorgente"] = record_json(rl, r.servizio.string(), righe_servizio);
        segnali.push_back(e);
        break;
      case specie_record::rallentamento:
        e = {{"posizione", valore(rl, 0)},
             {"fine", int64_t{valore(rl, 0)} + valore(rl, 2)},
             {"velocita", valore(rl, 1)}};
        e["punto"] = punto_di(im, valore(rl, 0));
        e["sorgente"] = record_json(rl, r.servizio.string(), righe_servizio);
        rallentamenti.push_back(e);
        break;
      default: break;
    }
  }
  for (const record_letto& rl : linea.record) {
    if (rl.specie != specie_record::cartello) continue;
    json e = {{"testo", rl.valori.size() == 2 ? utf8_da_1252(rl.valori[1].testo) : ""},
              {"posizione", metro_cella(valore(rl, 0))}};
    e["punto"] = punto_di(im, metro_cella(valore(rl, 0)));
    e["sorgente"] = record_json(rl, r.linea.string(), righe_linea);
    cartelli.push_back(e);
  }
  im.elementi["stazioni"] = stazioni;
  im.elementi["segnali"] = segnali;
  im.elementi["rallentamenti"] = rallentamenti;
  im.elementi["cartelli"] = cartelli;
  im.elementi["gallerie"] = elementi_gallerie(im, linea, r.linea.string(), righe_linea);
  im.elementi["forme"] = forme_json();
  indice_righe(im);
}

// Stretches [da, a, value] in route metres of a cell byte's step profile.
json profilo(const std::vector<cella>& celle, uint8_t cella::*campo, double scala, double zero) {
  json p = json::array();
  for (const gradino_profilo& g : gradini_di(celle, campo))
    p.push_back({static_cast<double>(g.da) * metri_per_cella, static_cast<double>(g.a) * metri_per_cella,
                 g.valore * scala - zero});
  return p;
}

void elementi_celle(immagine_costruzione& im) {
  const stato_scenario& s = im.s;
  json rallentamenti = json::array(), tratti = json::array();
  for (const rallentamento_letto& r : rallentamenti_di(s.celle))
    rallentamenti.push_back({static_cast<double>(r.inizio) * metri_per_cella,
                             static_cast<double>(r.fine.value_or(r.inizio + 1)) * metri_per_cella, r.velocita});
  for (const tratto_chilometrico& t : tratti_chilometrici(s.voci)) tratti.push_back({t.inizio, t.valore});
  im.elementi["velocita"] = profilo(s.celle, &cella::limite_velocita, 5, 0);
  im.elementi["pendenza"] = profilo(s.celle, &cella::pendenza_cella, 1, 100);
  im.elementi["rallentamenti_celle"] = rallentamenti;
  im.elementi["tratti_chilometrici"] = tratti;
}

void riassunto(immagine_costruzione& im) {
  const stato_scenario& s = im.s;
  const bool con_allineamento = s.scrivi_tracciato != 0 && tracciato_di(im);
  json file = json::array();
  if (con_allineamento) file.push_back({{"quale", "allineamento"}, {"nome", nome_file_allineamento(s)}});
  file.push_back({{"quale", "scenario"}, {"nome", nome_file_scenario(s)}});
  file.push_back({{"quale", "celle"}, {"nome", nome_file_celle(s)}});
  im.elementi["riassunto"] = {{"linea", s.nome_linea},
                              {"treno", s.numero_treno},
                              {"lunghezza", s.voci[record_voce::treno_linea].numero_2},
                              {"ultimo_metro", s.ultimo_metro},
                              {"celle", s.celle.size()},
                              {"fine_celle", static_cast<double>(s.celle.size()) * metri_per_cella},
                              {"file", file}};
  im.elementi["estensione"] = estensione(im);
}

// A run's points thinned for the page, as [m, km/h, s]: a point goes when
// the line between the points kept on either side passes within
// `tolleranza_velocita` and `tolleranza_tempo` of it (Douglas-Peucker on
// both values at once), so the curve the page draws is the run's to a
// fraction of a pixel on any zoom of the profile.
constexpr double tolleranza_velocita = 0.2;  // km/h
constexpr double tolleranza_tempo = 0.5;     // s

json corsa_diradata(const corsa_moto& corsa) {
  // The run point by point, as the thinning reads it.
  const size_t n = corsa.punti;
  struct {
    std::vector<double> velocita, tempo;
    double passo;
  } c{std::vector<double>(n), std::vector<double>(n), corsa.passo};
  for (size_t k = 0; k < n; ++k) c.velocita[k] = corsa.velocita_punto(k), c.tempo[k] = corsa.tempo_punto(k);
  json r = json::array();
  if (n == 0) return r;
  std::vector<bool> tieni(n, false);
  tieni[0] = tieni[n - 1] = true;
  std::vector<std::pair<size_t, size_t>> pila{{0, n - 1}};
  while (!pila.empty()) {
    const auto [i, j] = pila.back();
    pila.pop_back();
    double peggiore = 1;
    size_t dove = 0;
    for (size_t k = i + 1; k < j; ++k) {
      const double f = static_cast<double>(k - i) / static_cast<double>(j - i);
      const double ev = std::abs(c.velocita[i] + f * (c.velocita[j] - c.velocita[i]) - c.velocita[k]) * 3.6;
      const double et = std::abs(c.tempo[i] + f * (c.tempo[j] - c.tempo[i]) - c.tempo[k]);
      const double e = std::max(ev / tolleranza_velocita, et / tolleranza_tempo);
      if (e > peggiore) peggiore = e, dove = k;
    }
    if (dove == 0) continue;
    tieni[dove] = true;
    pila.push_back({i, dove});
    pila.push_back({dove, j});
  }
  const auto decimo = [](double v) { return std::round(v * 10) / 10; };
  for (size_t k = 0; k < n; ++k)
    if (tieni[k])
      r.push_back({decimo(static_cast<double>(k) * c.passo), decimo(c.velocita[k] * 3.6), decimo(c.tempo[k])});
  return r;
}

// The timetable's points on the time-distance chart: every station of a
// timetable pair, at the run's time of the first one plus the times the
// timetable gives from there, with the slack of the pair that ends at it.
json punti_orario(const esito_moto& e) {
  json r = json::array();
  if (e.orario.empty()) return r;
  const auto punto = [&](size_t i, double tempo) {
    const stazione_moto& s = e.percorso.stazioni[i];
    return json{{"record", s.record},
                {"nome", s.nome},
                {"posizione", s.posizione},
                {"orario", testo_orario(s.orario)},
                {"tempo", std::round(tempo * 10) / 10}};
  };
  double tempo = e.con_fermate.tempo_a(e.percorso.stazioni[e.orario.front().da].posizione);
  json primo = punto(e.orario.front().da, tempo);
  primo["margine"] = nullptr;
  r.push_back(primo);
  for (const coppia_orario& c : e.orario) {
    tempo += static_cast<double>(c.orario);
    json p = punto(c.a, tempo);
    p["margine"] = std::round(c.margine * 10) / 10;
    p["impossibile"] = c.impossibile;
    r.push_back(p);
  }
  return r;
}

// The time of day at the start of the run with the stops (s), from the first
// station the timetable gives a time: how the train graph places the runs of
// several trains on one clock. Null when no station has a time.
json partenza(const esito_moto& e) {
  for (const stazione_moto& s : e.percorso.stazioni)
    if (s.orario != 0)
      return std::round((static_cast<double>(s.orario) - e.con_fermate.tempo_a(s.posizione)) * 10) / 10;
  return nullptr;
}

// The analyses of the motion as the page draws them: the fastest runs over
// the speed profile and on the time-distance chart, the timetable's points,
// and the slack on each station of the plan that ends a timetable pair.
void elementi_moto(immagine_costruzione& im, const esito_moto& e) {
  json m = {{"analizzato", e.analizzato}};
  if (!e.analizzato) {
    m["perche_no"] = e.perche_no;
    im.elementi["moto"] = m;
    return;
  }
  m["con_fermate"] = corsa_diradata(e.con_fermate);
  m["senza_fermate"] = corsa_diradata(e.senza_fermate);
  m["orario"] = punti_orario(e);
  m["punti_frenatura"] = punti_json(e);
  m["partenza"] = partenza(e);
  json& stazioni = im.elementi["stazioni"];
  for (const json& p : m["orario"]) {
    const size_t k = p["record"].get<size_t>() - 1;  // stations are the service's station records, in order
    if (k < stazioni.size() && !p["margine"].is_null()) stazioni[k]["margine"] = p["margine"];
  }
  im.elementi["moto"] = std::move(m);
}

const char* nome_esito(const risultato_costruzione& x) {
  if (x.guasto) return "guasto";
  if (x.fatale) return "fatale";
  return x.s.codice_errore != 0 ? "codice" : "riuscita";
}

}  // namespace

namespace {

// `x` with its report `p` as the page learns of it; `linea`, for a train of
// several, the line's alignment.
esito_anteprima esito_di(const richiesta_costruzione& in_memoria, risultato_costruzione& x, rapporto p, int numero,
                         const char* esito, std::shared_ptr<const tracciato_metri> linea = {}) {
  // The train's motion, with the train of the side file beside the service
  // description, as `scenario build` reports it.
  esito_moto moto;
  aggiunta_moto(opzioni_con_treno(in_memoria.servizio.parent_path(), in_memoria.nome_linea, in_memoria.numero_treno),
                &moto)(x, p);
  esito_anteprima e;
  e.numero = numero;
  json diagnostiche = json::array();
  for (const diagnostica& d : p.diagnostiche) diagnostiche.push_back(in_json(d, p.testi));
  e.costruzione = {{"numero", numero},
                   {"esito", esito},
                   {"codice_errore", p.codice},
                   {"conteggio", conteggio(p)},
                   {"diagnostiche", diagnostiche}};
  e.costruzione["avviata"] = x.avviata;
  if (!x.avviata || x.guasto || x.fatale || x.s.celle.empty() || std::string_view(esito) == "guasto") return e;
  auto im = std::make_shared<immagine_costruzione>();
  im->numero = numero;
  im->s = std::move(x.s);
  im->tracciato_linea = std::move(linea);
  if (const tracciato_metri* t = tracciato_di(*im)) im->metri = metri_presenti(*t);
  riassunto(*im);
  elementi_celle(*im);
  elementi_sorgenti(*im, in_memoria, x);
  elementi_moto(*im, moto);
  e.immagine = std::move(im);
  return e;
}

esito_anteprima esito_di(const richiesta_costruzione& in_memoria, risultato_costruzione& x, int numero) {
  rapporto p = componi_rapporto(x, in_memoria);
  return esito_di(in_memoria, x, std::move(p), numero, nome_esito(x));
}

// The request of one train of `r` alone, as its picture names its sources.
richiesta_costruzione richiesta_del_treno(const richiesta_costruzione& r, const servizio_treno& t) {
  richiesta_costruzione u;
  u.linea = r.linea;
  u.servizio = t.servizio;
  u.nome_linea = r.nome_linea;
  u.numero_treno = t.numero_treno;
  u.con_tracciato = r.con_tracciato;
  u.scrivi = false;
  return u;
}

size_t quante(const json& diagnostiche, const char* gravita) {
  return static_cast<size_t>(std::count_if(diagnostiche.begin(), diagnostiche.end(), [&](const json& d) {
    return d.value("gravita", std::string()) == gravita;
  }));
}

std::string nome_utf8(const std::filesystem::path& p) {
  const std::u8string n = p.filename().u8string();
  return {n.begin(), n.end()};
}

}  // namespace

const tracciato_metri* tracciato_di(const immagine_costruzione& im) {
  if (im.tracciato_linea) return im.tracciato_linea.get();
  return im.s.tracciato ? &*im.s.tracciato : nullptr;
}

esito_anteprima costruisci_anteprima(const richiesta_costruzione& r, int numero) {
  richiesta_costruzione in_memoria = r;
  in_memoria.scrivi = false;
  risultato_costruzione x = costruisci(in_memoria);
  return esito_di(in_memoria, x, numero);
}

esito_anteprima costruisci_anteprima(const richiesta_costruzione& r, int numero, testi_sorgenti testi) {
  richiesta_costruzione in_memoria = r;
  in_memoria.scrivi = false;
  risultato_costruzione x;
  if (testi.guasto) {
    x.guasto = std::move(testi.guasto);
  } else {
    in_memoria.testo_linea = std::move(testi.linea);
    in_memoria.testo_servizio = std::move(testi.servizio);
    x = costruisci(in_memoria);
  }
  return esito_di(in_memoria, x, numero);
}

std::vector<esito_anteprima> costruisci_anteprima_treni(const richiesta_costruzione& r, int numero,
                                                        std::optional<std::string> guasto,
                                                        const std::vector<std::optional<std::string>>& guasti) {
  const auto illeggibile = [&](size_t i) { return i < guasti.size() && guasti[i]; };
  // The trains built, those whose service was read; `costruito[i]` is train i's place among them.
  richiesta_costruzione in_memoria = r;
  in_memoria.scrivi = false;
  in_memoria.treni.clear();
  std::vector<size_t> costruito(r.treni.size(), SIZE_MAX);
  for (size_t i = 0; i < r.treni.size(); ++i)
    if (!illeggibile(i)) costruito[i] = in_memoria.treni.size(), in_memoria.treni.push_back(r.treni[i]);
  risultato_costruzione x;
  if (guasto)
    x.guasto = std::move(guasto);
  else if (!in_memoria.treni.empty())
    x = costruisci(in_memoria);
  const rapporto p = componi_rapporto(x, in_memoria);
  // The line's alignment, moved once into what every train's picture shares.
  std::shared_ptr<const tracciato_metri> linea;
  if (x.s.tracciato) linea = std::make_shared<const tracciato_metri>(std::move(*x.s.tracciato));
  std::vector<esito_anteprima> r_treni;
  for (size_t i = 0; i < r.treni.size(); ++i) {
    const servizio_treno& t = r.treni[i];
    const richiesta_costruzione sua = richiesta_del_treno(r, t);
    risultato_costruzione y;
    const auto del_treno = [&](esito_anteprima e) {
      e.treno = t.numero_treno;
      e.costruzione["treno"] = t.numero_treno;
      e.costruzione["servizio"] = nome_utf8(t.servizio);
      r_treni.push_back(std::move(e));
    };
    if (illeggibile(i)) {
      y.guasto = guasti[i];
      del_treno(esito_di(sua, y, componi_rapporto(y, sua), numero, "guasto"));
      continue;
    }
    const size_t k = costruito[i];
    if (k < x.treni.size()) y = std::move(x.treni[k]);
    y.testo_linea = x.testo_linea;
    rapporto q = k < p.treni.size() ? p.treni[k] : rapporto{};
    // What stopped the whole comes first: the train did not run without it.
    q.diagnostiche.insert(q.diagnostiche.begin(), p.diagnostiche.begin(), p.diagnostiche.end());
    if (q.testi.testo_linea.empty()) q.testi = p.testi;
    const char* esito = x.guasto ? "guasto" : nome_esito(y);
    del_treno(esito_di(sua, y, std::move(q), numero, esito, linea));
  }
  return r_treni;
}

std::string documento_stato(const esito_anteprima& ultima, const immagine_costruzione* mostrata, const json& treni) {
  json d = {{"costruzione", ultima.costruzione}, {"immagine", nullptr}};
  if (mostrata) {
    d["immagine"] = mostrata->elementi;
    d["immagine"]["numero"] = mostrata->numero;
    d["immagine"]["superata"] = mostrata->numero != ultima.numero;
  }
  if (!treni.is_null()) {
    d["treni"] = treni;
    d["treno"] = ultima.treno;
  }
  return d.dump();
}

json treni_del_grafico(const std::vector<const esito_anteprima*>& ultime,
                       const std::vector<const immagine_costruzione*>& mostrate) {
  json treni = json::array();
  for (size_t i = 0; i < ultime.size(); ++i) {
    const json& c = ultime[i]->costruzione;
    const immagine_costruzione* im = i < mostrate.size() ? mostrate[i] : nullptr;
    json t = {{"treno", ultime[i]->treno},
              {"servizio", c.value("servizio", std::string())},
              {"esito", c["esito"]},
              {"avviata", c.value("avviata", false)},
              {"codice_errore", c["codice_errore"]},
              {"conteggio", c["conteggio"]},
              {"errori", quante(c["diagnostiche"], "errore")},
              {"avvisi", quante(c["diagnostiche"], "avviso")},
              {"immagine", nullptr},
              {"corsa", nullptr},
              {"partenza", nullptr}};
    if (im) {
      t["immagine"] = im->numero;
      t["superata"] = im->numero != ultime[i]->numero;
      t["fine"] = im->elementi["riassunto"]["fine_celle"];
      const json& m = im->elementi["moto"];
      if (m.value("analizzato", false)) {
        t["corsa"] = m["con_fermate"];
        t["partenza"] = m["partenza"];
      } else {
        t["perche_no"] = m.value("perche_no", std::string());
      }
    }
    treni.push_back(std::move(t));
  }
  return treni;
}

namespace {

struct diradamento {
  const tracciato_metri& t;
  vista_pianta v;
  json tratti = json::array();
  json tratto = json::array();
  size_t punti = 0;
  int32_t da = -1, a = -1;
  double ultimo_x = 0, ultimo_y = 0;

  // Coordinates to a tenth of the tolerance at most, the centimetre at least:
  // no digit that the view could show goes, and no byte that it cannot.
  double passo = 0.01;
  // Dividing by a whole power of ten gives the double nearest the decimal,
  // which JSON writes in as few digits.
  double arrotonda(double c) const {
    if (passo >= 1) return std::round(c / passo) * passo;
    const double k = std::round(1 / passo);
    return std::round(c * k) / k;
  }

  void metti(int32_t m, double x, double y) {
    tratto.push_back(m), tratto.push_back(arrotonda(x)), tratto.push_back(arrotonda(y));
    ultimo_x = x, ultimo_y = y;
    ++punti;
  }
  void chiudi() {
    if (!tratto.empty()) tratti.push_back(std::move(tratto));
    tratto = json::array();
  }
  bool dentro(double x, double y) const { return x >= v.x0 && x <= v.x1 && y >= v.y0 && y <= v.y1; }

  // One pass over the metres; false when it went beyond `massimo_punti`.
  bool percorri(int32_t primo, int32_t ultimo) {
    int32_t prima = -1;    // the last present metre outside, before a stretch
    int32_t saltato = -1;  // the last metre inside not kept
    auto metti_saltato = [&] {
      if (saltato >= 0) metti(saltato, t.x(saltato), t.y(saltato));
      saltato = -1;
    };
    for (int32_t m = primo; m <= ultimo; ++m) {
      if (!presente(t, m)) {
        metti_saltato();
        chiudi();
        prima = -1;
        continue;
      }
      const double x = t.x(m), y = t.y(m);
      if (!dentro(x, y)) {
        if (!tratto.empty()) {
          metti_saltato();
          metti(m, x, y);
          chiudi();
        }
        prima = m;
        continue;
      }
      if (da < 0) da = m;
      a = m;
      if (tratto.empty()) {
        if (prima >= 0) metti(prima, t.x(prima), t.y(prima));
        metti(m, x, y);
      } else if (std::hypot(x - ultimo_x, y - ultimo_y) >= v.tolleranza) {
        metti(m, x, y);
        saltato = -1;
      } else {
        saltato = m;
      }
      if (punti > massimo_punti) return false;
    }
    metti_saltato();
    chiudi();
    return true;
  }
};

}  // namespace

json pianta_diradata(const immagine_costruzione& im, const vista_pianta& v) {
  json r = {{"numero", im.numero}, {"tratti", json::array()}, {"da", nullptr}, {"a", nullptr}};
  if (!im.metri) return r;
  vista_pianta w = v;
  if (!(w.tolleranza > 1e-3) || !std::isfinite(w.tolleranza)) w.tolleranza = 1e-3;
  // A view that the track crosses in and out more often than the bound
  // allows keeps what the last tolerance gave.
  for (int volta = 0;; ++volta) {
    diradamento d{*tracciato_di(im), w};
    d.passo = std::max(0.01, std::pow(10.0, std::floor(std::log10(w.tolleranza / 10))));
    if (d.percorri(im.metri->first, im.metri->second) || volta == 40) {
      r["tratti"] = std::move(d.tratti);
      r["tolleranza"] = w.tolleranza;
      if (d.da >= 0) r["da"] = d.da, r["a"] = d.a;
      return r;
    }
    w.tolleranza *= 2;
  }
}

std::optional<file_binario> file_binario_di(const immagine_costruzione& im, std::string_view quale) {
  const stato_scenario& s = im.s;
  if (quale == "allineamento" && s.scrivi_tracciato != 0 && tracciato_di(im))
    return file_binario{nome_file_allineamento(s), byte_allineamento(*tracciato_di(im))};
  if (quale == "scenario") return file_binario{nome_file_scenario(s), byte_scenario(s.voci)};
  if (quale == "celle") return file_binario{nome_file_celle(s), byte_celle(s.celle)};
  return std::nullopt;
}

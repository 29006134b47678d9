#include "diagnostics/rapporto.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "core/codici_errore.h"
#include "diagnostics/avvisi.h"
#include "diagnostics/dopo_arresto.h"
#include "reader/esame_sorgenti.h"
#include "diagnostics/messaggi.h"
#include "diagnostics/salvataggio.h"
#include "session/lavori_paralleli.h"
#include "session/stato_uscita.h"

namespace fs = std::filesystem;

namespace {

void aggiungi_avvisi(rapporto& p, const std::vector<avviso>& avvisi, int32_t sorgente) {
  for (const avviso& a : avvisi) {
    diagnostica d;
    d.livello = gravita::avviso;
    d.tipo = nome_avviso(a.tipo);
    d.dove = luogo{sorgente, a.campo};
    d.messaggio = a.messaggio;
    d.non_nei_file = a.non_nei_file;
    d.record_persi = a.record_persi;
    p.diagnostiche.push_back(std::move(d));
  }
}

diagnostica guasto(const std::string& messaggio) {
  diagnostica d;
  d.tipo = tipo_errore::guasto_esecuzione;
  d.messaggio = messaggio;
  return d;
}

bool stesso_codice(const codice_registrato& a, const codice_registrato& b) {
  return a.codice == b.codice && a.sorgente == b.sorgente && a.campo == b.campo;
}

// A code 15 of the line description stays recorded while the service
// description is read, and ends its reading at the first signal or
// restriction, whose position then replaces the code's.
nota fermata_servizio(const codice_registrato& dopo, const esami& e) {
  nota n{std::nullopt,
         "questo codice, rimasto registrato, ha fermato anche la lettura della descrizione del "
         "servizio, al record a " +
             std::to_string(dopo.posizione) + " m"};
  for (const record_letto& r : e.servizio.record) {
    const bool fermo = r.specie == specie_record::segnale || r.specie == specie_record::rallentamento;
    if (fermo && !r.valori.empty() && r.valori[0].numero == dopo.posizione) {
      n.dove = luogo{sorgente_servizio, r.campo_chiave};
      break;
    }
  }
  return n;
}

// The codes in the order they were recorded, each once: a code that a later
// one overwrote says so.
void errori(rapporto& p, const risultato_costruzione& x, const esami& e) {
  std::vector<diagnostica> d;
  const codice_registrato* ultimo = nullptr;
  for (const codice_registrato& c : x.s.codici_registrati) {
    if (ultimo && stesso_codice(*ultimo, c)) {
      if (c.posizione != ultimo->posizione) d.back().note.push_back(fermata_servizio(c, e));
      continue;
    }
    if (ultimo)
      d.back().note.push_back({std::nullopt, "più avanti la costruzione ha registrato il codice " +
                                                 std::to_string(c.codice) + ", che ha preso il posto di questo"});
    d.push_back(diagnostica_codice(x.s, c, e));
    ultimo = &c;
  }
  const arresti a = trova_arresti(x.s);
  if (a.codice)
    for (diagnostica& y : d)
      if (y.codice == a.codice->codice && y.dove && y.dove->sorgente == a.codice->sorgente &&
          y.dove->campo == a.codice->campo) {
        y.note.push_back(nota_arresto(a, e));
        break;
      }
  for (diagnostica& y : d) p.diagnostiche.push_back(std::move(y));
  for (diagnostica& y : diagnostiche_dopo_arresto(a, e)) p.diagnostiche.push_back(std::move(y));
  if (x.fatale) p.diagnostiche.push_back(diagnostica_fatale(x.s, *x.fatale, e));
}

bool di_salvataggio(const diagnostica& d) {
  return d.tipo == tipo_errore::fine_riga || d.tipo == tipo_errore::testo_utf8;
}

std::string errori_e_avvisi(size_t errori, size_t avvisi) {
  std::string t;
  if (errori > 0) t = std::to_string(errori) + (errori == 1 ? " errore" : " errori");
  if (avvisi > 0) t += (t.empty() ? "" : " e ") + std::to_string(avvisi) + (avvisi == 1 ? " avviso" : " avvisi");
  return t;
}

// The sources given in swapped order: one warning without a place, first.
diagnostica scambio(const sorgenti& f) {
  diagnostica d;
  d.livello = gravita::avviso;
  d.tipo = nome_avviso(tipo_avviso::argomenti_scambiati);
  d.messaggio = "argomenti scambiati? «" + f.nome_linea +
                "», dato come descrizione della linea, è una descrizione "
                "del servizio, e «" +
                f.nome_servizio +
                "», dato come descrizione del servizio, è una descrizione "
                "della linea: dai prima la linea e poi il servizio («" +
                f.nome_servizio + " " + f.nome_linea + "»)";
  return d;
}

// Marks what follows from each fault of how a source was saved (or from the
// swapped sources), and counts it in a note of the fault: the text report
// shows those diagnostics only when asked for all of them.
void piega_conseguenze(rapporto& p) {
  std::vector<diagnostica>& v = p.diagnostiche;
  for (diagnostica& causa : v) {
    const bool scambiati = causa.tipo == nome_avviso(tipo_avviso::argomenti_scambiati);
    if (!di_salvataggio(causa) && !scambiati) continue;
    size_t errori = 0, avvisi = 0;
    for (diagnostica& d : v) {
      if (&d == &causa || di_salvataggio(d) || !d.conseguenza_di.empty() || (scambiati && &d < &causa)) continue;
      const bool segue = scambiati ? d.tipo != causa.tipo
                         : d.dove  ? d.dove->sorgente == causa.dove->sorgente &&
                                        segue_da(causa, p.testi.testo(d.dove->sorgente), d.dove->campo)
                                  : causa.tipo == tipo_errore::fine_riga && causa.dove->sorgente == sorgente_linea;
      if (!segue) continue;
      d.conseguenza_di = causa.tipo;
      ++(d.livello == gravita::errore ? errori : avvisi);
    }
    if (errori + avvisi == 0) continue;
    const std::string da = scambiati                              ? "dallo scambio"
                           : causa.tipo == tipo_errore::fine_riga ? "da queste fini riga"
                                                                  : "da questi caratteri in UTF-8";
    const bool uno = errori + avvisi == 1;
    causa.note.push_back(
        {std::nullopt, errori_e_avvisi(errori, avvisi) + (uno ? " che segue viene" : " che seguono vengono") +
                           " con ogni probabilità " + da + (uno ? ": non è mostrato" : ": non sono mostrati") +
                           " senza --tutti (e --json dà tutto)"});
  }
}

// A route without cells ends the build with a run-time failure; when a
// recorded code left it so, the failure is that error's consequence, a note
// of it.
bool nota_senza_celle(rapporto& p, const risultato_costruzione& x) {
  if (!x.avviata || !x.s.celle.empty() || x.s.codice_errore == codice::nessuno) return false;
  for (diagnostica& d : p.diagnostiche)
    if (d.tipo == tipo_errore::codice_errore && d.codice == x.s.codice_errore) {
      d.note.push_back({std::nullopt,
                        "per questo la descrizione della linea non ha prodotto celle del percorso: la "
                        "costruzione finisce qui e nessun file binario è scritto"});
      return true;
    }
  return false;
}

// A source's walk and its whole walk: the warnings judge the whole text, past
// a read failure too. Without anything past a read failure the two are one,
// kept once.
struct esame_doppio {
  esame_sorgente letto;
  std::optional<esame_sorgente> oltre;  // the whole walk, when it differs
  const esame_sorgente& intero() const { return oltre ? *oltre : letto; }
};

esame_doppio doppio(esame_sorgente e) {
  esame_doppio d{std::move(e), {}};
  if (!d.letto.record_seguenti.empty() || !d.letto.ignorati_seguenti.empty()) d.oltre = intero_esame(d.letto);
  return d;
}

// What the report takes from the line description, the same for every train
// over it: its walks, its warnings, and whether it reads as a service
// description (the sources may then be swapped).
struct esame_linea {
  esame_doppio e;
  std::vector<avviso> avvisi;
  bool come_servizio = false;
};

esame_linea esamina(const std::string& testo_linea, bool con_tracciato) {
  esame_linea l{doppio(esamina_linea(testo_linea, con_tracciato)), {}};
  l.avvisi = avvisi_linea(testo_linea, l.e.intero());
  l.come_servizio = letta_come_servizio(testo_linea);
  return l;
}

// `l`: the walks of the line, and `esame`: the walks of the service, when
// they are known already; `tra_servizi`: the warnings of this service
// against the others of its line.
rapporto componi(const risultato_costruzione& x, const std::string& testo_linea, const richiesta_costruzione& r,
                 const fs::path& nome_servizio, const esame_linea* l = nullptr,
                 const std::vector<avviso>& tra_servizi = {}, const esame_doppio* esame = nullptr) {
  rapporto p;
  p.testi = {r.linea.string(), testo_linea, nome_servizio.string(), x.testo_servizio};
  for (const auto& f : x.scritti) p.scritti.push_back(f.string());
  if (x.avviata) {
    std::optional<esame_linea> propria;
    if (!l) l = &propria.emplace(esamina(testo_linea, r.con_tracciato));
    const esame_sorgente &linea = l->e.letto, &tutta_linea = l->e.intero();
    std::optional<esame_doppio> proprio;
    if (!esame) esame = &proprio.emplace(doppio(esamina_servizio(x.testo_servizio)));
    const esame_sorgente &servizio = esame->letto, &tutto_servizio = esame->intero();
    // How the sources were saved comes first: it changes what every later
    // field reads as.
    for (int32_t sorgente : {sorgente_linea, sorgente_servizio})
      for (diagnostica& d : errori_salvataggio(sorgente, p.testi)) p.diagnostiche.push_back(std::move(d));
    if (l->come_servizio && sorgenti_scambiate(testo_linea, x.testo_servizio))
      p.diagnostiche.push_back(scambio(p.testi));
    aggiungi_avvisi(p, l->avvisi, sorgente_linea);
    std::vector<avviso> del_servizio = avvisi_servizio(x.testo_servizio, tutto_servizio);
    for (avviso& a : avvisi_incrociati(testo_linea, tutta_linea, tutto_servizio)) del_servizio.push_back(std::move(a));
    del_servizio.insert(del_servizio.end(), tra_servizi.begin(), tra_servizi.end());
    std::stable_sort(del_servizio.begin(), del_servizio.end(),
                     [](const avviso& a, const avviso& b) { return a.campo < b.campo; });
    aggiungi_avvisi(p, del_servizio, sorgente_servizio);
    errori(p, x, esami{linea, servizio, p.testi});
    p.codice = x.s.codice_errore;
  }
  if (x.guasto && !nota_senza_celle(p, x)) p.diagnostiche.push_back(guasto(*x.guasto));
  piega_conseguenze(p);
  p.stato = x.guasto || x.fatale          ? stato_uscita::interrotta
            : p.codice != codice::nessuno ? stato_uscita::codice
                                          : stato_uscita::riuscita;
  return p;
}

// --strict on a composed report: true when the build may be written. The
// errors of how a source was saved fail it as warnings do.
bool giudica_rigoroso(rapporto& p, const risultato_costruzione& x) {
  p.rigoroso = true;
  const bool interrotta = x.guasto || x.fatale;
  if (const size_t n = avvisi(p) + errori_salvataggio(p); !interrotta && n > 0) {
    p.avvisi_rigidi = n;
    p.stato = stato_uscita::codice;
  }
  return !interrotta && p.avvisi_rigidi == 0;
}

// `aggiunta` run on `p`, the report of `x`, with the walk of its service lent.
void aggiunta_con_esame(const aggiunta_rapporto& aggiunta, const risultato_costruzione& x, rapporto& p,
                        const esame_doppio& esame) {
  p.esame_servizio = &esame.letto;
  aggiunta(x, p);
  p.esame_servizio = nullptr;
}

// The report of a build of several services, without the files written:
// each train's, with what `aggiunta` adds to it, and the failure of the whole.
rapporto componi_treni(const risultato_costruzione& x, const richiesta_costruzione& r,
                       const aggiunta_rapporto& aggiunta) {
  rapporto p;
  p.testi = {r.linea.string(), x.testo_linea, "", ""};
  const size_t n = std::min(x.treni.size(), r.treni.size());
  // Each service's walks, and then each train's report, are its own: they
  // are made side by side, the line's walks first beside the services'; the
  // warnings between the services, once, in between.
  std::vector<esame_doppio> esami_servizi(n);
  esame_linea l;
  lavori_paralleli(n + 1, [&](size_t k) {
    if (k == 0)
      l = esamina(x.testo_linea, r.con_tracciato);
    else
      esami_servizi[k - 1] = doppio(esamina_servizio(x.treni[k - 1].testo_servizio));
  });
  std::vector<servizio_esaminato> servizi;
  for (size_t i = 0; i < n; ++i)
    servizi.push_back({r.treni[i].numero_treno, r.treni[i].servizio.string(), &x.treni[i].testo_servizio,
                       &esami_servizi[i].intero()});
  const std::vector<std::vector<avviso>> tra = avvisi_tra_servizi(servizi);
  p.treni.resize(n);
  lavori_paralleli(n, [&](size_t i) {
    p.treni[i] = componi(x.treni[i], x.testo_linea, r, r.treni[i].servizio, &l, tra[i], &esami_servizi[i]);
    p.treni[i].treno = r.treni[i].numero_treno;
    if (aggiunta) aggiunta_con_esame(aggiunta, x.treni[i], p.treni[i], esami_servizi[i]);
    esami_servizi[i] = {};  // its walks serve no other train now
  });
  if (x.guasto) p.diagnostiche.push_back(guasto(*x.guasto));
  p.stato = x.guasto ? stato_uscita::interrotta : stato_uscita::riuscita;
  for (const rapporto& t : p.treni) p.stato = std::max(p.stato, t.stato);
  return p;
}

// A build of several services: composed as a single one is, each train
// judged under --strict.
rapporto costruisci_rapporto_treni(const richiesta_costruzione& r, bool rigoroso, const aggiunta_rapporto& aggiunta) {
  rapporto p;
  fasi_costruzione f;
  if (rigoroso) {
    f.prima_di_scrivere = [&](const risultato_costruzione& x) {
      p = componi_treni(x, r, aggiunta);
      bool scrivibile = !x.guasto;
      for (size_t i = 0; i < p.treni.size(); ++i) scrivibile = giudica_rigoroso(p.treni[i], x.treni[i]) && scrivibile;
      for (const rapporto& t : p.treni) p.stato = std::max(p.stato, t.stato);
      return scrivibile;
    };
  } else {
    f.durante_la_scrittura = [&](const risultato_costruzione& x) { p = componi_treni(x, r, aggiunta); };
  }
  const risultato_costruzione x = costruisci(r, f);
  p.solo_verifica = !r.scrivi;
  p.rigoroso = rigoroso;
  for (rapporto& t : p.treni) t.solo_verifica = p.solo_verifica;
  for (const auto& scritto : x.scritti) p.scritti.push_back(scritto.string());
  // A failure of the whole met while writing comes last.
  if (x.guasto && (p.diagnostiche.empty() || p.diagnostiche.back().messaggio != *x.guasto)) {
    p.diagnostiche.push_back(guasto(*x.guasto));
    p.stato = stato_uscita::interrotta;
  }
  return p;
}

// "riuscita", "codice 12", "--strict", "interrotta": the status column of the
// summary table.
std::string stato_in_tabella(const rapporto& t) {
  if (t.stato == stato_uscita::interrotta) return "interrotta";
  if (t.avvisi_rigidi > 0) return "--strict";
  if (t.stato == stato_uscita::codice) return "codice " + std::to_string(t.codice);
  return "riuscita";
}

size_t errori_di(const rapporto& t) {
  return static_cast<size_t>(std::count_if(t.diagnostiche.begin(), t.diagnostiche.end(),
                                           [](const diagnostica& d) { return d.livello == gravita::errore; }));
}

// `testo` and blanks up to `largo` characters: left aligned, or right.
std::string a_sinistra(const std::string& testo, size_t largo) {
  return testo + std::string(largo > testo.size() ? largo - testo.size() : 0, ' ');
}
std::string a_destra(const std::string& testo, size_t largo) {
  return std::string(largo > testo.size() ? largo - testo.size() : 0, ' ') + testo;
}

void stampa_tabella(std::ostream& err, const rapporto& r) {
  size_t largo = std::string_view("treno").size();
  for (const rapporto& t : r.treni) largo = std::max(largo, t.treno.size());
  auto riga = [&](const std::string& treno, const std::string& stato, const std::string& errori,
                  const std::string& avvisi) {
    err << a_sinistra(treno, largo) << "  " << a_sinistra(stato, 12) << a_destra(errori, 6) << "  "
        << a_destra(avvisi, 6) << '\n';
  };
  riga("treno", "stato", "errori", "avvisi");
  for (const rapporto& t : r.treni)
    riga(t.treno, stato_in_tabella(t), std::to_string(errori_di(t)), std::to_string(avvisi(t)));
}

// A train's diagnostics, those that follow from how a source was saved (or
// from the swapped sources) only with `tutte`, and what will not reach its
// files.
void stampa_treno(std::ostream& err, const rapporto& t, bool tutte) {
  size_t errori_nascosti = 0, avvisi_nascosti = 0;
  for (const diagnostica& d : t.diagnostiche) {
    if (!tutte && !d.conseguenza_di.empty()) {
      ++(d.livello == gravita::errore ? errori_nascosti : avvisi_nascosti);
      continue;
    }
    stampa(err, d, t.testi);
  }
  if (errori_nascosti + avvisi_nascosti > 0)
    err << "scenario: treno " << t.treno << ": " << errori_e_avvisi(errori_nascosti, avvisi_nascosti)
        << (errori_nascosti + avvisi_nascosti == 1 ? " che ne segue non è mostrato"
                                                   : " che ne seguono non sono mostrati")
        << ": --tutti li mostra\n";
  if (const std::string p = perdite(t); !p.empty()) err << "scenario: treno " << t.treno << ": " << p << '\n';
}

void stampa_treni(std::ostream& out, std::ostream& err, const rapporto& r, bool tutte) {
  for (const rapporto& t : r.treni) {
    if (t.diagnostiche.empty()) continue;
    err << "scenario: treno " << t.treno << " (" << t.testi.nome_servizio << "):\n";
    stampa_treno(err, t, tutte);
  }
  for (const diagnostica& d : r.diagnostiche) stampa(err, d, r.testi);
  for (const std::string& f : r.scritti) out << "scritto: " << f << '\n';
  stampa_tabella(err, r);
  const bool fermato = std::any_of(r.treni.begin(), r.treni.end(), [](const rapporto& t) {
    return t.stato == stato_uscita::interrotta || t.avvisi_rigidi > 0;
  });
  if (r.solo_verifica) return;
  if (r.scritti.empty() && fermato)
    err << "scenario: nessun file binario scritto: una costruzione fermata ferma l'intero insieme, e ogni file "
           "della cartella resta com'era\n";
  else if (r.stato == stato_uscita::interrotta)
    err << (r.scritti.empty() ? "scenario: nessun file binario scritto\n"
                              : "scenario: costruzione interrotta: scritti soltanto i file elencati\n");
  else if (r.stato == stato_uscita::codice)
    err << "scenario: i treni con un codice di errore sono stati scritti comunque, come li scrive lo strumento, ma "
           "i loro file non contengono tutto quello che le sorgenti descrivono\n";
}

nlohmann::json json_di(const rapporto& r) {
  nlohmann::json j;
  if (!r.treno.empty()) j["treno"] = r.treno;
  j["stato"] = r.stato;
  if (r.treni.empty()) j["codice_errore"] = r.codice;
  j["file_scritti"] = r.scritti;
  if (r.rigoroso) j["avvisi_rigidi"] = r.avvisi_rigidi;
  size_t persi = 0;
  nlohmann::json non_nei_file = nlohmann::json::array();
  for (const diagnostica& d : r.diagnostiche)
    if (d.record_persi > 0 && d.conseguenza_di.empty()) persi += d.record_persi, non_nei_file.push_back(d.non_nei_file);
  if (persi > 0) {
    j["record_persi"] = persi;
    j["non_nei_file"] = std::move(non_nei_file);
  }
  nlohmann::json d = nlohmann::json::array();
  for (const diagnostica& x : r.diagnostiche) d.push_back(in_json(x, r.testi));
  j["diagnostiche"] = std::move(d);
  if (!r.treni.empty()) {
    nlohmann::json t = nlohmann::json::array();
    for (const rapporto& x : r.treni) {
      nlohmann::json u = json_di(x);
      u.erase("file_scritti");
      t.push_back(std::move(u));
    }
    j["treni"] = std::move(t);
  }
  for (const auto& [chiave, valore] : r.supplemento.items()) j[chiave] = valore;
  return j;
}

}  // namespace

rapporto componi_rapporto(const risultato_costruzione& x, const richiesta_costruzione& r) {
  if (!r.treni.empty()) return componi_treni(x, r, {});
  return componi(x, x.testo_linea, r, r.servizio);
}

void aggiungi_diagnostiche(rapporto& p, std::vector<diagnostica> d) {
  const auto errore = std::find_if(p.diagnostiche.begin(), p.diagnostiche.end(),
                                   [](const diagnostica& x) { return x.livello == gravita::errore; });
  p.diagnostiche.insert(errore, std::make_move_iterator(d.begin()), std::make_move_iterator(d.end()));
}

namespace {

// The report of a build of one service and what `aggiunta` adds to it, the
// service walked once for both.
void componi_con_aggiunta(rapporto& p, const risultato_costruzione& x, const richiesta_costruzione& r,
                          const aggiunta_rapporto& aggiunta) {
  if (!aggiunta || !x.avviata) {
    p = componi_rapporto(x, r);
    if (aggiunta) aggiunta(x, p);
    return;
  }
  const esame_doppio esame = doppio(esamina_servizio(x.testo_servizio));
  p = componi(x, x.testo_linea, r, r.servizio, nullptr, {}, &esame);
  aggiunta_con_esame(aggiunta, x, p, esame);
}

}  // namespace

rapporto costruisci_rapporto(const richiesta_costruzione& r, bool rigoroso, const aggiunta_rapporto& aggiunta) {
  if (!r.treni.empty()) return costruisci_rapporto_treni(r, rigoroso, aggiunta);
  // With --strict nothing is made or written before the warnings are known;
  // without, the report is composed while the files are written.
  rapporto p;
  fasi_costruzione f;
  if (rigoroso) {
    f.prima_di_scrivere = [&](const risultato_costruzione& x) {
      componi_con_aggiunta(p, x, r, aggiunta);
      return giudica_rigoroso(p, x);
    };
  } else {
    f.durante_la_scrittura = [&](const risultato_costruzione& x) { componi_con_aggiunta(p, x, r, aggiunta); };
  }
  const risultato_costruzione x = costruisci(r, f);
  p.solo_verifica = !r.scrivi;
  if (p.stato == stato_uscita::interrotta) return p;
  // Writing adds only the files written and, when it fails, a run-time
  // failure, which comes last among the diagnostics as in `componi_rapporto`.
  for (const auto& scritto : x.scritti) p.scritti.push_back(scritto.string());
  if (x.guasto) {
    p.diagnostiche.push_back(guasto(*x.guasto));
    p.stato = stato_uscita::interrotta;
  }
  return p;
}

size_t avvisi(const rapporto& r) {
  return static_cast<size_t>(std::count_if(r.diagnostiche.begin(), r.diagnostiche.end(),
                                           [](const diagnostica& d) { return d.livello == gravita::avviso; }));
}

size_t errori_salvataggio(const rapporto& r) {
  return static_cast<size_t>(std::count_if(r.diagnostiche.begin(), r.diagnostiche.end(), di_salvataggio));
}

std::string perdite(const rapporto& r) {
  size_t n = 0, elencati = 0;
  std::string t;
  for (const diagnostica& d : r.diagnostiche) {
    if (d.record_persi == 0 || !d.conseguenza_di.empty()) continue;
    n += d.record_persi;
    if (elencati++ < 8) t += (t.empty() ? "" : ", ") + d.non_nei_file;
  }
  if (n == 0) return "";
  if (elencati > 8) t += " e altri " + std::to_string(elencati - 8);
  return std::to_string(n) + (n == 1 ? " record non sarà nei file: " : " record non saranno nei file: ") + t;
}

std::string conteggio(const rapporto& r) {
  size_t errori = 0, avvisi = 0, note = 0;
  for (const diagnostica& d : r.diagnostiche)
    ++(d.livello == gravita::errore ? errori : d.livello == gravita::avviso ? avvisi : note);
  if (errori + avvisi + note == 0) return "";
  return std::to_string(errori) + (errori == 1 ? " errore, " : " errori, ") + std::to_string(avvisi) +
         (avvisi == 1 ? " avviso" : " avvisi") +
         (note == 0 ? "" : ", " + std::to_string(note) + (note == 1 ? " nota" : " note"));
}

void stampa_rapporto(std::ostream& out, std::ostream& err, const rapporto& r, bool tutte) {
  if (!r.treni.empty()) return stampa_treni(out, err, r, tutte);
  size_t errori_nascosti = 0, avvisi_nascosti = 0;
  for (const diagnostica& d : r.diagnostiche) {
    if (!tutte && !d.conseguenza_di.empty()) {
      ++(d.livello == gravita::errore ? errori_nascosti : avvisi_nascosti);
      continue;
    }
    stampa(err, d, r.testi);
  }
  for (const std::string& f : r.scritti) out << "scritto: " << f << '\n';
  if (r.stato == stato_uscita::codice && r.codice != codice::nessuno) {
    err << "scenario: la costruzione ha registrato il codice di errore " << r.codice;
    if (r.solo_verifica)
      err << ": i file binari, che scenario check non scrive, non conterrebbero tutto quello che le sorgenti "
             "descrivono\n";
    else if (r.avvisi_rigidi > 0)
      err << '\n';
    else
      err << ": i file binari sono stati scritti comunque, come li scrive lo strumento, ma non contengono tutto "
             "quello che le sorgenti descrivono\n";
  }
  if (r.avvisi_rigidi > 0) {
    const size_t salvataggio = std::min(errori_salvataggio(r), r.avvisi_rigidi);
    const size_t a = r.avvisi_rigidi - salvataggio;
    if (salvataggio == 0)
      err << "scenario: --strict: " << a << (a == 1 ? " avviso fa fallire" : " avvisi fanno fallire");
    else
      err << "scenario: --strict: " << salvataggio
          << (salvataggio == 1 ? " errore di salvataggio (fine riga o codifica)"
                               : " errori di salvataggio (fine riga o codifica)")
          << (a == 0 ? "" : " e " + errori_e_avvisi(0, a)) << (salvataggio + a == 1 ? " fa fallire" : " fanno fallire");
    err << " la costruzione; nessun file scritto\n";
  }
  if (r.stato == stato_uscita::interrotta)
    err << (r.scritti.empty() ? "scenario: nessun file binario scritto\n"
                              : "scenario: costruzione interrotta: scritti soltanto i file elencati\n");
  if (const std::string c = conteggio(r); !c.empty()) {
    if (errori_nascosti + avvisi_nascosti == 0) {
      err << c << '\n';
    } else {
      const auto n = [&](size_t k, const char* uno, const char* molti) {
        return std::to_string(k) + (k == 1 ? uno : molti);
      };
      size_t errori = 0, avvisi = 0;
      for (const diagnostica& d : r.diagnostiche) ++(d.livello == gravita::errore ? errori : avvisi);
      err << n(errori - errori_nascosti, " errore, ", " errori, ") << n(avvisi - avvisi_nascosti, " avviso", " avvisi")
          << " mostrati; " << errori_e_avvisi(errori_nascosti, avvisi_nascosti)
          << (errori_nascosti + avvisi_nascosti == 1 ? " che ne segue non è mostrato"
                                                     : " che ne seguono non sono mostrati")
          << ": --tutti li mostra\n";
    }
  }
  if (const std::string p = perdite(r); !p.empty()) err << "scenario: " << p << '\n';
}

void stampa_json(std::ostream& out, const rapporto& r) {
  const nlohmann::json j = json_di(r);
  out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

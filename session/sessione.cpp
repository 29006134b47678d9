#include "session/sessione.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "compaction/fonti.h"
#include "compaction/memorizza_percorso.h"
#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "format/file_binari.h"
#include "session/lavori_paralleli.h"

namespace fs = std::filesystem;

namespace {

using orologio = std::chrono::steady_clock;

std::string leggi_sorgente(const fs::path& p) {
  if (fs::is_directory(p)) throw guasto_esecuzione("la sorgente " + p.string() + " è una cartella");
  return leggi_file(p, limite_sorgente);
}

void prepara_uscita(const fs::path& uscita) {
  std::error_code e;
  if (fs::exists(uscita, e) && !fs::is_directory(uscita, e))
    throw guasto_esecuzione("la cartella di uscita " + uscita.string() + " è un file, non una cartella");
  fs::create_directories(uscita, e);
  if (!fs::is_directory(uscita)) throw guasto_cartella("creare", uscita, e ? e.value() : ENOTDIR);
}

stato_scenario identita(const richiesta_costruzione& r) {
  stato_scenario s;
  s.nome_linea = r.nome_linea;
  s.numero_treno = r.numero_treno;
  return s;
}

// Whose set the build writes: the route and its one train, or its trains.
identita_insieme identita_insieme_di(const richiesta_costruzione& r) {
  if (r.treni.empty()) return {r.nome_linea, r.numero_treno};
  identita_insieme id{r.nome_linea, r.treni.front().numero_treno};
  for (size_t i = 1; i < r.treni.size(); ++i) id.altri_treni.push_back(r.treni[i].numero_treno);
  return id;
}

std::vector<fs::path> sorgenti_di(const richiesta_costruzione& r) {
  std::vector<fs::path> v{r.linea};
  if (r.treni.empty()) v.push_back(r.servizio);
  for (const servizio_treno& t : r.treni) v.push_back(t.servizio);
  return v;
}

std::vector<std::string> nomi_uscita(const richiesta_costruzione& r) {
  std::vector<std::string> nomi = nomi_insieme_treni(identita_insieme_di(r));
  if (!r.con_tracciato) nomi.erase(nomi.begin());
  return nomi;
}

// Writing a binary file over one of the author's sources would change it.
// Only an output file that exists, of the size of a source, can be that
// source: the sizes first, so that twenty trains' files against their
// twenty-one sources ask the system for a few sizes, not for every pair.
void controlla_sovrapposizioni(const richiesta_costruzione& r, const std::vector<std::string>& nomi) {
  std::vector<std::pair<fs::path, uintmax_t>> sorgenti;
  for (fs::path& sorgente : sorgenti_di(r)) {
    std::error_code e;
    const uintmax_t byte = fs::file_size(sorgente, e);
    if (!e) sorgenti.emplace_back(std::move(sorgente), byte);
  }
  for (const std::string& nome : nomi) {
    const fs::path uscita = r.uscita / nome;
    std::error_code e;
    const uintmax_t byte = fs::file_size(uscita, e);
    if (e) continue;
    for (const auto& [sorgente, byte_sorgente] : sorgenti)
      if (byte == byte_sorgente && fs::equivalent(uscita, sorgente, e))
        throw guasto_esecuzione("il file di uscita " + uscita.string() + " è una delle sorgenti: non lo sovrascrivo");
  }
}

// The output folder made, and no output file one of the sources.
void prepara(const richiesta_costruzione& r) {
  prepara_uscita(r.uscita);
  controlla_sovrapposizioni(r, nomi_uscita(r));
}

// The output folder held, so that concurrent builds into it follow each
// other, and a killed run's unfinished set in it completed.
std::unique_ptr<blocco_cartella> tieni_cartella(const richiesta_costruzione& r) {
  auto blocco = std::make_unique<blocco_cartella>(r.uscita, [&] {
    std::fprintf(stderr, "scenario: la cartella %s è in uso da un'altra costruzione: attendo\n",
                 r.uscita.string().c_str());
  });
  const std::vector<fs::path> sorgenti = sorgenti_di(r);
  ripristina_cartella(r.uscita, identita_insieme_di(r), {}, sorgenti);
  return blocco;
}

// The binary files of the build into the output folder, as one set.
// `x.s.cartella` must be `r.uscita` already.
void scrivi_uscite(const risultato_costruzione& x, const richiesta_costruzione& r, std::vector<fs::path>& scritti) {
  fs::path pronto;
  try {
    if (x.calcolo) x.calcolo->attendi();
    // The alignment file that was written while the load went on.
    if (x.blocco && x.calcolo && x.s.scrivi_tracciato != 0 && x.s.tracciato)
      pronto = x.calcolo->completa_file(*x.s.tracciato);
  } catch (...) {
    rimuovi_file_pronti(x.file_treni);
    throw;
  }
  // The folder is held here unless it was from before the load (and then no
  // train's file was written ahead).
  std::unique_ptr<blocco_cartella> blocco;
  if (!x.blocco) blocco = tieni_cartella(r);
  std::vector<const stato_scenario*> treni;
  for (const risultato_costruzione& t : x.treni) treni.push_back(&t.s);
  const std::vector<std::string> nomi = treni.empty()
                                            ? scrivi_file_binari(x.s, pronto)
                                            : scrivi_file_treni(x.s, treni, pronto, x.celle_treni, x.file_treni);
  for (const std::string& nome : nomi) scritti.push_back(r.uscita / nome);
}

// The files of `x` into the output folder, what was written into `scritti`,
// a failure into `guasto`.
void scrivi_in(const risultato_costruzione& x, const richiesta_costruzione& r, std::vector<fs::path>& scritti,
               std::optional<std::string>& guasto) noexcept {
  try {
    prepara(r);
    scrivi_uscite(x, r, scritti);
  } catch (const std::exception& e) {
    guasto = e.what();
  }
}

// Runs `passo` of the compaction; what it throws leaves once the alignment's
// second thread has computed what it was given (its slots are then no longer
// written), out of memory as a run-time failure of its own.
template <typename F>
void dopo_il_calcolo(risultato_costruzione& x, F passo) {
  try {
    passo();
  } catch (const std::bad_alloc&) {
    if (x.calcolo) x.calcolo->attendi();
    throw guasto_esecuzione("memoria esaurita");
  } catch (const std::exception&) {
    if (x.calcolo) x.calcolo->attendi();
    throw;
  }
}

// The compaction driver on the two texts of `x`, whatever it recorded; a
// fatal check into `fatale`, a run-time failure thrown as one.
void compila_testi(risultato_costruzione& x, const richiesta_costruzione& r) {
  x.avviata = true;
  fonte_memoria f(x.testo_linea, x.testo_servizio);
  try {
    dopo_il_calcolo(x, [&] { compila(x.s, f, r.con_tracciato ? 1 : 0, x.calcolo.get()); });
  } catch (const errore_fatale& e) {
    x.fatale = e.numero;
  }
  // The runs that the second thread has not taken yet are computed here.
  if (x.calcolo) x.calcolo->attendi();
}

// For a build that writes the alignment without a judge, its runs are
// computed by a second thread while the loader goes on and, the output
// folder held from now, written into its file there. A folder that cannot be
// held is met again, and reported, when the files are written.
void calcola_in_disparte(risultato_costruzione& x, const richiesta_costruzione& r, bool in_cartella) {
  x.calcolo = avvia_calcolo_in_disparte();
  if (!x.calcolo || !in_cartella) return;
  try {
    x.blocco = tieni_cartella(r);
    x.calcolo->scrivi_in(r.uscita / nome_file_allineamento(identita(r)));
  } catch (const std::exception&) {
    x.blocco.reset();
  }
}

// What a train's job makes for the writer of the set once the train is
// compiled: the bytes of its cells file, or, into `cartella` (held by the
// build), its two files as temporary files.
struct per_la_scrittura {
  std::string* celle = nullptr;
  file_pronti_treno* file = nullptr;
  fs::path cartella;
};

// The file `nome` of `cartella` written as a temporary file beside it, the
// system asked to start putting it on the disk now (so that the rename over
// an earlier file later need not).
fs::path scrivi_avanti(const fs::path& cartella, const std::string& nome, std::string_view byte) {
  file_temporaneo f(cartella / nome);
  const std::string_view pezzi[] = {byte};
  f.scrivi_a(0, pezzi);
  f.avvia_su_disco(0, byte.size());
  return f.completa();
}

void prepara_scrittura(const stato_scenario& s, const per_la_scrittura& w) {
  if (s.celle.empty()) return;  // the writer reports it
  if (!w.file) {
    if (w.celle) *w.celle = byte_celle(s.celle);
    return;
  }
  try {
    w.file->scenario = scrivi_avanti(w.cartella, nome_file_scenario(s), byte_scenario(s.voci));
    w.file->celle = scrivi_avanti(w.cartella, nome_file_celle(s), byte_celle(s.celle));
  } catch (const std::exception&) {
    // Met again, and reported, when the set is written.
    rimuovi_file_pronti(std::span(w.file, 1));
    *w.file = {};
  }
}

// Each train's half of a build of several services, on its copy of the line
// half's state (`linea`, without the alignment); what stops it into its own
// `fatale` or `guasto`; then what `w` asks for the writer.
void compila_treno(risultato_costruzione& t, const stato_scenario& linea, const meta_linea& m,
                   const per_la_scrittura& w) noexcept {
  try {
    t.s = stato_del_treno(linea, t.s.numero_treno);
    t.avviata = true;
    fonte_memoria f({}, t.testo_servizio);
    try {
      compila_servizio(t.s, m, f);
      prepara_scrittura(t.s, w);
    } catch (const errore_fatale& e) {
      t.fatale = e.numero;
    }
  } catch (const std::bad_alloc&) {
    t.guasto = "memoria esaurita";
  } catch (const std::exception& e) {
    t.guasto = e.what();
  }
}

// The line half once, then each train's, on a few threads, each train into
// its own result. A run-time failure of the line half is thrown as one, for
// the whole build.
void compila_testi_treni(risultato_costruzione& x, const richiesta_costruzione& r) {
  x.avviata = true;
  fonte_memoria f(x.testo_linea, {});
  meta_linea m;
  dopo_il_calcolo(x, [&] { m = compila_linea(x.s, f, r.con_tracciato ? 1 : 0, x.calcolo.get()); });
  dopo_il_calcolo(x, [&] {
    // The line's state copied once without the alignment; the trains' copies
    // of that are then taken side by side.
    const stato_scenario linea = stato_senza_tracciato(x.s);
    // With the folder held from before the load the trains' files go there
    // at once; otherwise only their cells are made ready.
    if (x.blocco)
      x.file_treni.resize(x.treni.size());
    else if (r.scrivi)
      x.celle_treni.resize(x.treni.size());
    lavori_paralleli(x.treni.size(), [&](size_t i) {
      per_la_scrittura w;
      if (x.blocco) {
        w.file = &x.file_treni[i];
        w.cartella = r.uscita;
      } else if (r.scrivi) {
        w.celle = &x.celle_treni[i];
      }
      if (!x.treni[i].guasto) compila_treno(x.treni[i], linea, m, w);
    });
  });
  if (x.calcolo) x.calcolo->attendi();
}

void compila_treni(risultato_costruzione& x, const richiesta_costruzione& r, bool scrive_subito) {
  if (const std::string d = difetto_insieme(identita_insieme_di(r)); !d.empty()) throw guasto_esecuzione(d);
  const bool da_file = !r.testo_linea || std::any_of(r.treni.begin(), r.treni.end(),
                                                     [](const servizio_treno& t) { return !t.testo_servizio; });
  x.testo_linea = r.testo_linea ? *r.testo_linea : leggi_sorgente(r.linea);
  for (const servizio_treno& t : r.treni) {
    risultato_costruzione& y = x.treni.emplace_back();
    y.s.nome_linea = r.nome_linea;
    y.s.numero_treno = t.numero_treno;
    try {
      y.testo_servizio = t.testo_servizio ? *t.testo_servizio : leggi_sorgente(t.servizio);
    } catch (const std::exception& e) {
      y.guasto = e.what();
    }
  }
  x.s.nome_linea = r.nome_linea;
  x.s.numero_treno = r.treni.front().numero_treno;
  if (scrive_subito && da_file) prepara(r);
  if (scrive_subito && r.con_tracciato) calcola_in_disparte(x, r, da_file);
  compila_testi_treni(x, r);
}

void compila(risultato_costruzione& x, const richiesta_costruzione& r, bool scrive_subito) {
  if (!r.treni.empty()) return compila_treni(x, r, scrive_subito);
  if (const std::string d = difetto_identita(r.nome_linea, r.numero_treno); !d.empty()) throw guasto_esecuzione(d);
  const bool da_file = !r.testo_linea || !r.testo_servizio;
  x.testo_linea = r.testo_linea ? *r.testo_linea : leggi_sorgente(r.linea);
  x.testo_servizio = r.testo_servizio ? *r.testo_servizio : leggi_sorgente(r.servizio);
  x.s = identita(r);
  if (scrive_subito && da_file) prepara(r);
  if (scrive_subito && r.con_tracciato) calcola_in_disparte(x, r, da_file);
  compila_testi(x, r);
}

bool scrivibile(const risultato_costruzione& x, const richiesta_costruzione& r) {
  return r.scrivi && x.avviata && !x.guasto && !x.fatale &&
         std::all_of(x.treni.begin(), x.treni.end(),
                     [](const risultato_costruzione& t) { return t.avviata && !t.guasto && !t.fatale; });
}

// The set written by this thread, which is running already (a new thread may
// wait for a processor), while `intanto` runs on a second one.
void scrivi_mentre(risultato_costruzione& x, const richiesta_costruzione& r, const std::function<void()>& intanto) {
  std::exception_ptr errore;
  auto in_disparte = [&] {
    try {
      intanto();
    } catch (...) {
      errore = std::current_exception();
    }
  };
  std::thread filo = avvia_senza_segnali(in_disparte);
  std::vector<fs::path> scritti;
  std::optional<std::string> guasto;
  scrivi_in(x, r, scritti, guasto);
  if (filo.joinable())
    filo.join();
  else
    in_disparte();
  x.scritti = std::move(scritti);
  if (guasto) x.guasto = std::move(guasto);
  if (errore) std::rethrow_exception(errore);
}

}  // namespace

risultato_costruzione costruisci(const richiesta_costruzione& r, const fasi_costruzione& f) {
  risultato_costruzione x;
  const orologio::time_point inizio = orologio::now();
  try {
    compila(x, r, r.scrivi && !f.prima_di_scrivere);
  } catch (const std::exception& e) {
    x.guasto = e.what();
  }
  x.tempi.compilazione = orologio::now() - inizio;
  const bool giudicata = f.prima_di_scrivere ? f.prima_di_scrivere(x) : true;
  auto intanto = [&] {
    if (f.durante_la_scrittura) f.durante_la_scrittura(x);
  };
  if (!giudicata || !scrivibile(x, r)) {
    rimuovi_file_pronti(x.file_treni);
    intanto();
    return x;
  }
  x.s.cartella = r.uscita;
  const orologio::time_point scrittura = orologio::now();
  if (f.durante_la_scrittura) {
    scrivi_mentre(x, r, intanto);
  } else {
    scrivi_in(x, r, x.scritti, x.guasto);
  }
  x.tempi.scrittura = orologio::now() - scrittura;
  return x;
}

richiesta_costruzione richiesta_dei_testi(std::string testo_linea, std::string testo_servizio, bool con_tracciato) {
  richiesta_costruzione r;
  r.testo_linea = std::move(testo_linea);
  r.testo_servizio = std::move(testo_servizio);
  r.con_tracciato = con_tracciato;
  r.scrivi = false;
  return r;
}

file_scenario insieme_costruito(const risultato_costruzione& x, const richiesta_costruzione& r) {
  file_scenario f{r.nome_linea, r.numero_treno, x.s.tracciato, x.s.voci, x.s.celle};
  if (!r.con_tracciato) f.tracciato.reset();
  return f;
}

#include "scenario/build/costruzione.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "core/codici_errore.h"
#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"
#include "compaction/memorizza_dati.h"
#include "compaction/memorizza_linea.h"

namespace fs = std::filesystem;

namespace {

// A private folder (mode 0700) under the system's temporary folder, removed
// with everything in it when the build ends.
struct cartella_temporanea {
  fs::path percorso;

  cartella_temporanea() {
    std::string modello = (fs::temp_directory_path() / "scenario_XXXXXX").string();
    if (::mkdtemp(modello.data()) == nullptr) throw guasto_file("creare la cartella temporanea", modello, errno);
    percorso = modello;
  }
  ~cartella_temporanea() {
    std::error_code e;
    fs::remove_all(percorso, e);
  }
  cartella_temporanea(const cartella_temporanea&) = delete;
  cartella_temporanea& operator=(const cartella_temporanea&) = delete;
};

// A route name or a train number forms file names and is stored as a
// Windows-1252 text of the scenario file: printable ASCII only, which is the
// same in both, and no path separator.
void controlla_nome(const std::string& nome, const char* cosa) {
  if (nome.empty()) throw guasto_esecuzione(std::string(cosa) + " non può essere vuoto");
  const bool ammesso = std::all_of(nome.begin(), nome.end(), [](char c) { return c >= ' ' && c <= '~' && c != '/'; });
  if (!ammesso)
    throw guasto_esecuzione(std::string(cosa) + " «" + nome +
                            "» può avere solo caratteri ASCII stampabili, senza «/»: forma i nomi dei file");
}

std::string leggi_sorgente(const fs::path& p) {
  if (fs::is_directory(p)) throw guasto_esecuzione("la sorgente " + p.string() + " è una cartella");
  return leggi_file(p);
}

void prepara_uscita(const fs::path& uscita) {
  std::error_code e;
  fs::create_directories(uscita, e);
  if (!fs::is_directory(uscita))
    throw guasto_esecuzione("la cartella di uscita " + uscita.string() + " non esiste e non si può creare" +
                            (e ? ": " + e.message() : std::string()));
}

std::vector<std::string> nomi_uscita(const stato_scenario& s, bool con_tracciato) {
  std::vector<std::string> nomi;
  if (con_tracciato) nomi.push_back(nome_file_allineamento(s));
  nomi.push_back(nome_file_scenario(s));
  nomi.push_back(nome_file_celle(s));
  return nomi;
}

// Writing a binary file over one of the author's sources would change it.
void controlla_sovrapposizioni(const richiesta_costruzione& r, const std::vector<std::string>& nomi) {
  for (const std::string& nome : nomi) {
    const fs::path uscita = r.uscita / nome;
    std::error_code e;
    if (fs::equivalent(uscita, r.linea, e) || fs::equivalent(uscita, r.servizio, e))
      throw guasto_esecuzione("il file di uscita " + uscita.string() + " è una delle sorgenti: non lo sovrascrivo");
  }
}

void copia_sorgenti(const stato_scenario& s, const risultato_costruzione& x) {
  scrivi_file_nuovo(percorso_in_cartella(s, nome_descrizione_linea(s)), x.testo_linea);
  scrivi_file_nuovo(percorso_in_cartella(s, nome_descrizione_servizio(s)), x.testo_servizio);
}

void sposta_uscite(risultato_costruzione& x, const richiesta_costruzione& r, const std::vector<std::string>& nomi) {
  for (const std::string& nome : nomi) {
    const fs::path fatto = percorso_in_cartella(x.s, nome);
    if (!fs::exists(fatto)) continue;
    scrivi_file_nuovo(r.uscita / nome, leggi_file(fatto));
    x.scritti.push_back(r.uscita / nome);
  }
}

// A step of the loader run alone on fresh copies of the sources, as the
// driver runs it, to recover a code that a later one overwrote. Returns the
// state when the step recorded a code.
template <typename F>
std::optional<stato_scenario> da_solo(const risultato_costruzione& x, const fs::path& cartella, int32_t j, F passo) {
  stato_scenario s;
  s.nome_linea = x.s.nome_linea;
  s.numero_treno = x.s.numero_treno;
  s.cartella = cartella;
  s.scrivi_tracciato = j;
  try {
    copia_sorgenti(s, x);
    passo(s);
  } catch (const std::exception&) {
    return std::nullopt;  // the build itself is complete: only this extra report is lost
  }
  std::error_code e;
  fs::remove(percorso_in_cartella(s, nome_descrizione_linea(s)), e);
  fs::remove(percorso_in_cartella(s, nome_descrizione_servizio(s)), e);
  if (s.codice_errore == codice::nessuno) return std::nullopt;
  return s;
}

// The line half goes on to the service description only after a code 15,
// which any later code overwrites; a code of the pass overwrites the loader's.
void codici_sovrascritti(risultato_costruzione& x, const fs::path& cartella, int32_t j) {
  if (x.s.codice_errore == codice::nessuno) return;
  auto linea = da_solo(x, cartella, j, [](stato_scenario& s) {
    variabili_caricamento v;
    punto_lettura p;
    if (!memorizza_linea(s, v, p)) s.codice_errore = codice::nessuno;  // abandoned: the load ended there
  });
  if (linea) x.codici_precedenti.push_back(std::move(*linea));
  if (x.s.codice_errore < codice::marca_segnale_avviso || x.s.codice_errore > codice::marca_interna) return;
  auto caricamento = da_solo(x, cartella, j, [](stato_scenario& s) { memorizza_dati(s); });
  if (caricamento) x.codici_precedenti.push_back(std::move(*caricamento));
}

void esegui(risultato_costruzione& x, const richiesta_costruzione& r) {
  controlla_nome(r.nome_linea, "il nome della linea");
  controlla_nome(r.numero_treno, "il numero del treno");
  x.testo_linea = leggi_sorgente(r.linea);
  x.testo_servizio = leggi_sorgente(r.servizio);
  x.s.nome_linea = r.nome_linea;
  x.s.numero_treno = r.numero_treno;
  const std::vector<std::string> nomi = nomi_uscita(x.s, r.con_tracciato);
  prepara_uscita(r.uscita);
  controlla_sovrapposizioni(r, nomi);

  const cartella_temporanea t;
  x.s.cartella = t.percorso;
  copia_sorgenti(x.s, x);
  const int32_t j = r.con_tracciato ? 1 : 0;
  x.avviata = true;
  try {
    memorizza_percorso(x.s, j);
  } catch (const errore_fatale& e) {
    x.fatale = e.numero;
    codici_sovrascritti(x, t.percorso, j);
    return;
  } catch (const guasto_esecuzione&) {
    codici_sovrascritti(x, t.percorso, j);
    throw;
  }
  sposta_uscite(x, r, nomi);
  codici_sovrascritti(x, t.percorso, j);
}

}  // namespace

risultato_costruzione costruisci(const richiesta_costruzione& r) {
  risultato_costruzione x;
  try {
    esegui(x, r);
  } catch (const std::exception& e) {
    x.guasto = e.what();
  }
  return x;
}

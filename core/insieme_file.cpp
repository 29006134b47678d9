#include "core/insieme_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"

namespace fs = std::filesystem;

// Every temporary file of the largest set is removed on a signal: each
// train's two, the alignment's and the journal's.
static_assert(2 * massimo_treni_insieme + 2 <= massimo_temporanei_annotati);

namespace {

constexpr std::string_view intestazione = "crea_scenario insieme versione 2";
constexpr std::string_view intestazione_treni = "crea_scenario insieme versione 3";
constexpr std::string_view inizio_intestazione = "crea_scenario insieme versione ";
constexpr std::string_view chiave_identita = "identita\t";
constexpr std::string_view chiave_somma = "somma\t";

// An entry as read, with its line in the journal (from 1).
struct voce_letta : voce_giornale {
  size_t riga = 0;
};

struct giornale {
  identita_insieme identita;
  std::vector<voce_letta> voci;
};

// What is wrong with a journal that is not followed; ripristina_cartella
// turns it into the message that names the journal.
struct giornale_invalido {
  std::string motivo;
};

[[noreturn]] void invalido(std::string motivo) { throw giornale_invalido{std::move(motivo)}; }

std::string citato(std::string_view testo) { return "«" + ascii_visibile(testo) + "»"; }

std::string la_riga(size_t numero) { return "la riga " + std::to_string(numero); }

uint64_t somma_di(std::string_view byte) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bit
  for (const char c : byte) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

std::string esadecimale(uint64_t h) {
  char x[17];
  std::snprintf(x, sizeof x, "%016llx", static_cast<unsigned long long>(h));
  return x;
}

std::vector<std::string> treni_di(const identita_insieme& id) {
  std::vector<std::string> t{id.numero_treno};
  t.insert(t.end(), id.altri_treni.begin(), id.altri_treni.end());
  return t;
}

std::string elenco(const std::vector<std::string>& nomi, std::string_view prima, std::string_view dopo) {
  std::string e;
  for (const std::string& n : nomi) e += (e.empty() ? "" : ", ") + std::string(prima) + n + std::string(dopo);
  return e;
}

std::string descrizione(const identita_insieme& id) {
  const std::string treni = id.altri_treni.empty() ? "del treno " : "dei treni ";
  return "della linea «" + id.nome_linea + "» e " + treni + elenco(treni_di(id), "«", "»") + " (" +
         elenco(nomi_insieme_treni(id), "", "") + ")";
}

// Line `numero` of the journal, an entry of the set of `id` after those of
// `prima`.
voce_letta voce_di(std::string_view riga, size_t numero, const identita_insieme& id,
                   const std::vector<voce_letta>& prima) {
  const size_t tab = riga.find('\t');
  if (tab == std::string_view::npos || riga.find('\t', tab + 1) != std::string_view::npos)
    invalido(la_riga(numero) + ", " + citato(riga) + ", non ha la forma «temporaneo<TAB>destinazione»");
  voce_letta v;
  v.temporaneo = riga.substr(0, tab);
  v.destinazione = riga.substr(tab + 1);
  v.riga = numero;
  const std::vector<std::string> nomi = nomi_insieme_treni(id);
  if (std::find(nomi.begin(), nomi.end(), v.destinazione) == nomi.end())
    invalido(la_riga(numero) + " nomina " + citato(v.destinazione) + ", che non è un file dell'insieme " +
             descrizione(id));
  for (const voce_letta& p : prima)
    if (p.destinazione == v.destinazione) invalido(la_riga(numero) + " nomina di nuovo " + v.destinazione);
  if (!nome_temporaneo_di(v.temporaneo, v.destinazione))
    invalido(la_riga(numero) + " dà a " + v.destinazione + " il file temporaneo " + citato(v.temporaneo) +
             ", che non ha la forma di quelli che crea questo programma (." + v.destinazione +
             ". seguito da sei lettere o cifre)");
  return v;
}

// The lines of `testo`, each without its LF; every line must end in one.
std::vector<std::string_view> righe_di(std::string_view testo) {
  if (testo.empty()) invalido("è vuoto");
  if (testo.back() != '\n') invalido("l'ultima riga non finisce con un a capo: il giornale è incompleto");
  std::vector<std::string_view> righe;
  for (size_t inizio = 0; inizio < testo.size();) {
    const size_t fine = testo.find('\n', inizio);
    righe.push_back(testo.substr(inizio, fine - inizio));
    inizio = fine + 1;
  }
  return righe;
}

// The identity of line 2 of a journal of version 2 (one train) or 3 (one or
// more).
identita_insieme identita_di(std::string_view riga, bool treni) {
  const size_t tab = riga.find('\t', chiave_identita.size());
  if (!riga.starts_with(chiave_identita) || tab == std::string_view::npos)
    invalido("la riga 2, " + citato(riga) + ", non ha la forma «identita<TAB>linea<TAB>treno" +
             (treni ? "<TAB>treno...»" : "»"));
  identita_insieme id{std::string(riga.substr(chiave_identita.size(), tab - chiave_identita.size())), ""};
  std::vector<std::string> nomi;
  for (size_t da = tab + 1;;) {
    // Version 2 names one train: what follows the route, tabs and all.
    const size_t a = treni ? riga.find('\t', da) : std::string_view::npos;
    nomi.emplace_back(riga.substr(da, a == std::string_view::npos ? std::string_view::npos : a - da));
    if (a == std::string_view::npos) break;
    da = a + 1;
  }
  id.numero_treno = nomi.front();
  id.altri_treni.assign(nomi.begin() + 1, nomi.end());
  if (const std::string d = difetto_insieme(id); !d.empty())
    invalido("la riga 2 dà un'identità che non forma nomi di file: " + d);
  return id;
}

// The journal at `percorso`, every line checked; `id` is the identity of a
// journal of the releases before this one, which names none.
giornale leggi_giornale(const fs::path& percorso, const identita_insieme& id) {
  if (genere_di(percorso) != genere_voce::file_regolare)
    invalido("non è un file regolare (è una cartella, un collegamento o un dispositivo)");
  std::error_code e;
  const uintmax_t byte = fs::file_size(percorso, e);
  if (!e && byte > limite_giornale)
    invalido("ha " + std::to_string(byte) + " byte, più dei " + std::to_string(limite_giornale) +
             " che può avere un giornale");
  const std::string testo = leggi_file(percorso, limite_giornale);
  const std::vector<std::string_view> righe = righe_di(testo);
  giornale g;
  size_t prima_voce = 0, dopo_voci = righe.size();
  if (righe[0] == intestazione || righe[0] == intestazione_treni) {
    const std::string_view ultima = righe.back();
    if (righe.size() < 3 || !ultima.starts_with(chiave_somma))
      invalido("l'ultima riga, " + citato(ultima) + ", non è la somma di controllo (somma<TAB>16 cifre esadecimali)");
    const size_t coperti = testo.size() - ultima.size() - 1;
    if (ultima.substr(chiave_somma.size()) != esadecimale(somma_di(std::string_view(testo).substr(0, coperti))))
      invalido("la somma di controllo non corrisponde al contenuto: il giornale è stato cambiato o è incompleto");
    g.identita = identita_di(righe[1], righe[0] == intestazione_treni);
    prima_voce = 2;
    dopo_voci = righe.size() - 1;
  } else if (righe[0].starts_with(inizio_intestazione)) {
    invalido("è della versione " + citato(righe[0].substr(inizio_intestazione.size())) +
             ", che questo programma non sa leggere");
  } else {
    g.identita = id;
  }
  if (prima_voce == dopo_voci) invalido("non nomina alcun file");
  for (size_t k = prima_voce; k < dopo_voci; ++k) g.voci.push_back(voce_di(righe[k], k + 1, g.identita, g.voci));
  return g;
}

bool una_delle(const fs::path& p, std::span<const fs::path> sorgenti) {
  std::error_code e;
  return std::any_of(sorgenti.begin(), sorgenti.end(), [&](const fs::path& s) { return fs::equivalent(p, s, e); });
}

// The entries of `g` whose temporary file is still there, once all of them
// are checked against what is in `cartella`.
std::vector<voce_letta> da_rinominare(const fs::path& cartella, const giornale& g, std::span<const fs::path> sorgenti) {
  std::vector<voce_letta> v;
  for (const voce_letta& x : g.voci) {
    const std::string dove = " della riga " + std::to_string(x.riga);
    const genere_voce temporaneo = genere_di(cartella / x.temporaneo);
    if (temporaneo == genere_voce::assente) continue;  // renamed before the run was killed
    if (temporaneo == genere_voce::altro)
      invalido("il file temporaneo " + x.temporaneo + dove +
               " non è un file regolare (è una cartella, un collegamento o un dispositivo)");
    if (genere_di(cartella / x.destinazione) == genere_voce::altro)
      invalido("la destinazione " + x.destinazione + dove +
               " non è un file regolare (è una cartella, un collegamento o un dispositivo)");
    for (const std::string& nome : {x.temporaneo, x.destinazione})
      if (una_delle(cartella / nome, sorgenti)) invalido(nome + dove + " è una delle sorgenti di questa esecuzione");
    v.push_back(x);
  }
  return v;
}

std::string messaggio_giornale_invalido(const fs::path& percorso, const std::string& motivo) {
  return "il giornale " + percorso.string() + " non è valido: " + motivo +
         "; non l'ho seguito e nella cartella non è cambiato nulla: rimuovi il file " + percorso.string() +
         " e ripeti il comando";
}

// Removes the temporary files of the targets `bersagli` from `cartella`.
void rimuovi_temporanei(const fs::path& cartella, const std::vector<std::string>& bersagli) {
  std::error_code e;
  for (const fs::directory_entry& d : fs::directory_iterator(cartella, e)) {
    const std::u8string u = d.path().filename().u8string();
    const std::string nome(u.begin(), u.end());
    const bool nostro = std::any_of(bersagli.begin(), bersagli.end(),
                                    [&](const std::string& b) { return nome_temporaneo_di(nome, b); });
    if (nostro && genere_di(d.path()) == genere_voce::file_regolare) fs::remove(d.path(), e);
  }
}

}  // namespace

std::string testo_giornale(const identita_insieme& id, std::span<const voce_giornale> voci) {
  std::string t = std::string(id.altri_treni.empty() ? intestazione : intestazione_treni) + "\n" +
                  std::string(chiave_identita) + id.nome_linea;
  for (const std::string& treno : treni_di(id)) t += "\t" + treno;
  t += "\n";
  for (const voce_giornale& v : voci) t += v.temporaneo + "\t" + v.destinazione + "\n";
  return t + std::string(chiave_somma) + esadecimale(somma_di(t)) + "\n";
}

std::array<std::string, 3> nomi_insieme(const identita_insieme& id) {
  stato_scenario s;
  s.nome_linea = id.nome_linea;
  s.numero_treno = id.numero_treno;
  return {nome_file_allineamento(s), nome_file_scenario(s), nome_file_celle(s)};
}

std::vector<std::string> nomi_insieme_treni(const identita_insieme& id) {
  std::vector<std::string> nomi;
  for (const std::string& treno : treni_di(id)) {
    const std::array<std::string, 3> suoi = nomi_insieme({id.nome_linea, treno});
    if (nomi.empty()) nomi.push_back(suoi[0]);
    nomi.insert(nomi.end(), suoi.begin() + 1, suoi.end());
  }
  return nomi;
}

std::string difetto_insieme(const identita_insieme& id) {
  const std::vector<std::string> treni = treni_di(id);
  if (treni.size() > massimo_treni_insieme)
    return "un insieme può avere al più " + std::to_string(massimo_treni_insieme) + " treni, non " +
           std::to_string(treni.size());
  for (size_t i = 0; i < treni.size(); ++i) {
    if (const std::string d = difetto_identita(id.nome_linea, treni[i]); !d.empty()) return d;
    if (std::find(treni.begin(), treni.begin() + static_cast<std::ptrdiff_t>(i), treni[i]) !=
        treni.begin() + static_cast<std::ptrdiff_t>(i))
      return "il treno «" + ascii_visibile(treni[i]) + "» compare due volte";
  }
  return "";
}

void scrivi_insieme(const fs::path& cartella, const identita_insieme& id, std::span<const file_insieme> insieme) {
  std::vector<fs::path> temporanei;
  std::vector<voce_giornale> voci;
  try {
    const std::vector<std::string> nomi = nomi_insieme_treni(id);
    for (const file_insieme& f : insieme) {
      // The journal names only what the next run may take for ours.
      const std::u8string pronto = f.pronto.filename().u8string();
      const bool nome_dell_insieme = std::find(nomi.begin(), nomi.end(), f.nome) != nomi.end();
      const bool pronto_suo = f.pronto.empty() || nome_temporaneo_di(std::string(pronto.begin(), pronto.end()), f.nome);
      if (!nome_dell_insieme || !pronto_suo)
        throw guasto_esecuzione("impossibile scrivere " + f.nome + " nell'insieme " + descrizione(id));
      controlla_sostituibile(cartella / f.nome);
    }
    for (const file_insieme& f : insieme) {
      temporanei.push_back(f.pronto.empty() ? scrivi_temporaneo(cartella / f.nome, f.pezzi) : f.pronto);
      voci.push_back({temporanei.back().filename().string(), f.nome});
    }
    // Once more with the new files complete, just before the renames: a
    // program that opened a target meanwhile (Windows) still leaves the old
    // set whole.
    for (const file_insieme& f : insieme) controlla_sostituibile(cartella / f.nome);
    scrivi_file_nuovo(cartella / nome_giornale, testo_giornale(id, voci));
  } catch (...) {
    for (const fs::path& t : temporanei) rimuovi_temporaneo(t);
    for (const file_insieme& f : insieme)
      if (!f.pronto.empty()) rimuovi_temporaneo(f.pronto);
    throw;
  }
  // From here the journal names the set: a run killed now is finished by the
  // next one, so the temporary files are no longer removed on a signal.
  for (const fs::path& t : temporanei) lascia_temporaneo(t);
  std::error_code e;
  for (size_t i = 0; i < insieme.size(); ++i) {
    try {
      rinomina_su(temporanei[i], cartella / insieme[i].nome);
    } catch (...) {
      // A target that passed the check and still refuses (the file system
      // changed under the run): the set cannot be finished, by this run or
      // the next; what is left of it is removed.
      for (size_t k = i; k < temporanei.size(); ++k) fs::remove(temporanei[k], e);
      fs::remove(cartella / nome_giornale, e);
      throw;
    }
  }
  fs::remove(cartella / nome_giornale, e);
}

void ripristina_cartella(const fs::path& cartella, const identita_insieme& id, std::span<const std::string> propri,
                         std::span<const fs::path> sorgenti) {
  std::vector<std::string> bersagli = nomi_insieme_treni(id);
  bersagli.insert(bersagli.end(), propri.begin(), propri.end());
  bersagli.push_back(nome_giornale);
  const fs::path percorso = cartella / nome_giornale;
  if (genere_di(percorso) != genere_voce::assente) {
    giornale g;
    std::vector<voce_letta> voci;
    try {
      g = leggi_giornale(percorso, id);
      voci = da_rinominare(cartella, g, sorgenti);
    } catch (const giornale_invalido& x) {
      throw guasto_esecuzione(messaggio_giornale_invalido(percorso, x.motivo));
    }
    // A target that cannot be replaced now (held open, read-only) stops the
    // run before any rename, the journal kept for the next one.
    for (const voce_letta& v : voci) controlla_sostituibile(cartella / v.destinazione);
    for (const voce_letta& v : voci) rinomina_su(cartella / v.temporaneo, cartella / v.destinazione);
    std::error_code e;
    if (!fs::remove(percorso, e) && e) throw guasto_file("rimuovere", percorso, e.value());
    const std::vector<std::string> suoi = nomi_insieme_treni(g.identita);
    bersagli.insert(bersagli.end(), suoi.begin(), suoi.end());
  }
  rimuovi_temporanei(cartella, bersagli);
}

bool insieme_in_sospeso(const fs::path& cartella) {
  std::error_code e;
  return fs::is_regular_file(cartella / nome_giornale, e);
}

std::string messaggio_insieme_in_sospeso(const fs::path& cartella) {
  return "la cartella " + cartella.string() + " contiene il giornale " + nome_giornale +
         ": una costruzione è stata interrotta mentre sostituiva i file binari, che ora possono essere in parte "
         "vecchi e in parte nuovi; la prossima costruzione in questa cartella completa la sostituzione";
}

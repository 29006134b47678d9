// `scenario build LINEA SERVIZIO`: compiles an author's two sources into the
// three binary files, with located diagnostics; and `scenario check`, the same
// build and the same diagnostics and exit status without writing anything (no
// output folder is needed, made or written). With several services (or
// `--tutti`, every service beside the line) each train is built against the
// line read once, and all their files are written as one set.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "core/file_nuovo.h"
#include "session/sessione.h"
#include "diagnostics/rapporto.h"
#include "motion/analisi_moto.h"

namespace {

struct opzioni_build {
  std::string linea;
  std::vector<std::string> servizi;
  std::string uscita = ".";
  std::optional<std::string> nome_linea;  // --route; else from the names of the sources
  std::optional<std::string> numero_treno;
  bool senza_tracciato = false;
  bool json = false;
  bool rigoroso = false;
  // --tutti: also what follows from how a source was saved; without a
  // service named, every service beside the line too.
  bool tutte = false;
  bool scrivi = true;   // false for check
  bool orario = false;  // check --orario
  std::string pendenza_positiva = "salita";
};

namespace fs = std::filesystem;

std::string nome_di(const fs::path& p) {
  const std::u8string u = p.filename().u8string();
  return std::string(u.begin(), u.end());
}

// The trains of a build of several services, named from the files: refused
// on the command line when a name does not give them.
void servizi_dai_file(richiesta_costruzione& r, const std::vector<fs::path>& servizi) {
  for (const fs::path& v : servizi) {
    const auto id = identita_dai_file(r.linea, v);
    if (!id)
      throw CLI::ValidationError("SERVIZIO",
                                 "con più servizi i nomi vengono dai file: la linea deve chiamarsi "
                                 "<linea>_linea.txt e ogni servizio <linea>_<treno>-.txt, e «" +
                                     ascii_visibile(nome_di(v)) + "» non ha questa forma accanto a «" +
                                     ascii_visibile(nome_di(r.linea)) + "»");
    r.nome_linea = id->first;
    r.treni.push_back({v, std::nullopt, id->second});
  }
}

// The motion of each train of a build of several services: its own side file
// beside its service description, its findings in its own report.
struct moto_treni {
  std::vector<opzioni_moto> opzioni;
  std::vector<esito_moto> esiti;
};

// The trains' reports are composed side by side, each writing only its own
// `esiti[i]`; only what the timetable's table reads is kept of it (with
// `--orario`), not the runs, so that twenty trains do not hold twenty pairs
// of curves.
aggiunta_rapporto aggiunta_treni(const richiesta_costruzione& r, moto_treni& m, bool orario) {
  return [&r, &m, orario](const risultato_costruzione& x, rapporto& p) {
    for (size_t i = 0; i < r.treni.size(); ++i) {
      if (r.treni[i].numero_treno != p.treno) continue;
      if (!orario) {
        aggiunta_moto(m.opzioni[i])(x, p);
        continue;
      }
      esito_moto e;
      aggiunta_moto(m.opzioni[i], &e)(x, p);
      esito_moto& tenuto = m.esiti[i];
      tenuto.analizzato = e.analizzato;
      tenuto.perche_no = std::move(e.perche_no);
      tenuto.percorso.stazioni = std::move(e.percorso.stazioni);
      tenuto.orario = std::move(e.orario);
    }
  };
}

// The standard error of a report of several services, gathered and written
// in large pieces instead of a write for every piece of every line of
// twenty trains' diagnostics; the standard output, tied to it, sends what
// was gathered first, so that the two come in their order.
class errore_raccolto : public std::stringbuf {
 protected:
  int sync() override {
    const std::string t = str();
    // Through stdio, as std::cerr writes: std::cerr itself is tied to the
    // standard output, which is tied to this.
    if (!t.empty()) {
      std::fwrite(t.data(), 1, t.size(), stderr);
      std::fflush(stderr);
    }
    str({});
    return 0;
  }
};

void stampa_raccolta(const rapporto& p, bool tutte) {
  errore_raccolto raccolto;
  std::ostream err(&raccolto);
  std::ostream* legata = std::cout.tie(&err);
  stampa_rapporto(std::cout, err, p, tutte);
  err.flush();
  std::cout.tie(legata);
}

// Several services, or --tutti without one: the names from the files.
int esegui_treni(const opzioni_build& o, richiesta_costruzione& r) {
  if (o.nome_linea || o.numero_treno)
    throw CLI::ValidationError(o.nome_linea ? "--route" : "--train",
                               "con più servizi, o con --tutti, i nomi della linea e dei treni vengono dai "
                               "nomi dei file");
  std::vector<fs::path> servizi;
  for (const std::string& v : o.servizi) servizi.push_back(percorso_utf8(v));
  if (servizi.empty()) {
    if (!nome_di(r.linea).ends_with("_linea.txt"))
      throw CLI::ValidationError("LINEA", "con --tutti la linea deve chiamarsi <linea>_linea.txt");
    servizi = servizi_accanto(r.linea);
    if (servizi.empty())
      throw CLI::ValidationError("--tutti", "accanto a «" + ascii_visibile(nome_di(r.linea)) +
                                                "» non c'è alcun servizio <linea>_<treno>-.txt");
  }
  servizi_dai_file(r, servizi);
  r.con_tracciato = !o.senza_tracciato;
  r.scrivi = o.scrivi;
  moto_treni m;
  const auto comuni = std::make_shared<corse_comuni>();
  for (const servizio_treno& t : r.treni) {
    opzioni_moto x = opzioni_con_treno(t.servizio.parent_path(), r.nome_linea, t.numero_treno);
    x.verso = o.pendenza_positiva == "discesa" ? verso_pendenza::positiva_discesa : verso_pendenza::positiva_salita;
    x.con_orario = o.orario;
    x.completa = o.orario;
    // Shared only as times at the stations: the whole curves (--orario)
    // would stay in memory for every set of trains that run alike.
    if (!o.orario) x.comuni = comuni;
    m.opzioni.push_back(std::move(x));
  }
  m.esiti.resize(r.treni.size());
  const rapporto p = costruisci_rapporto(r, o.rigoroso, aggiunta_treni(r, m, o.orario));
  if (o.json) {
    stampa_json(std::cout, p);
    return p.stato;
  }
  stampa_raccolta(p, o.tutte);
  if (o.orario)
    for (size_t i = 0; i < r.treni.size(); ++i) {
      std::cout << "treno " << r.treni[i].numero_treno << ":\n";
      stampa_orario(std::cout, m.esiti[i], m.opzioni[i]);
    }
  return p.stato;
}

int esegui_build(const opzioni_build& o) {
  richiesta_costruzione r;
  r.linea = percorso_utf8(o.linea);
  r.uscita = percorso_utf8(o.uscita);
  if (o.servizi.empty() && !o.tutte) throw CLI::RequiredError("SERVIZIO");
  if (o.servizi.size() > 1 || o.servizi.empty()) return esegui_treni(o, r);
  r.servizio = percorso_utf8(o.servizi.front());
  const nomi_scelti n = nomi_dai_file(r.linea, r.servizio, o.nome_linea, o.numero_treno);
  if (!n.avviso.empty()) std::cerr << "scenario: " << n.avviso << "\n";
  r.nome_linea = n.nome_linea;
  r.numero_treno = n.numero_treno;
  r.con_tracciato = !o.senza_tracciato;
  r.scrivi = o.scrivi;
  // The train's motion: its side file beside the service description.
  opzioni_moto m = opzioni_con_treno(r.servizio.parent_path(), r.nome_linea, r.numero_treno);
  m.verso = o.pendenza_positiva == "discesa" ? verso_pendenza::positiva_discesa : verso_pendenza::positiva_salita;
  m.con_orario = o.orario;
  m.completa = o.orario;
  esito_moto e;
  const rapporto p = costruisci_rapporto(r, o.rigoroso, aggiunta_moto(m, &e));
  if (o.json) {
    stampa_json(std::cout, p);
  } else {
    stampa_rapporto(std::cout, std::cerr, p, o.tutte);
    if (o.orario) stampa_orario(std::cout, e, m);
  }
  return p.stato;
}

constexpr const char* stati_uscita_check =
    "Stato di uscita:\n"
    "  0  la costruzione non registrerebbe alcun codice di errore\n"
    "  1  la costruzione registrerebbe un codice di errore; con --strict, anche un avviso\n"
    "  2  un controllo fatale, una sorgente illeggibile, una linea senza celle o un altro guasto;\n"
    "     anche una riga di comando errata\n"
    "Nessun file è scritto. Guida per gli autori: doc/README.md";

constexpr const char* stati_uscita =
    "Stato di uscita:\n"
    "  0  la costruzione non ha registrato alcun codice di errore\n"
    "  1  la costruzione ha registrato un codice di errore: i file binari sono scritti comunque;\n"
    "     con --strict, anche un avviso: allora nessun file è scritto\n"
    "  2  un controllo fatale, una sorgente illeggibile, una cartella di uscita non scrivibile,\n"
    "     una linea senza celle o un altro guasto; anche una riga di comando errata\n"
    "Guida per gli autori: doc/README.md";

}  // namespace

namespace {

// The sources and the options that build and check share.
void opzioni_sorgenti(CLI::App* c, opzioni_build& o) {
  c->add_option("LINEA", o.linea, "la descrizione della linea")->required();
  c->add_option("SERVIZIO", o.servizi,
                "la descrizione del servizio; con più servizi, ciascuno costruito sulla stessa linea");
  c->add_option("--route", o.nome_linea,
                "nome della linea, che forma i nomi dei file; se manca, dal nome <linea>_linea.txt di LINEA");
  c->add_option("--train", o.numero_treno,
                "numero del treno, che forma i nomi dei file; se manca, dal nome <linea>_<treno>-.txt di SERVIZIO");
  c->add_flag("--json", o.json, "scrive il risultato come un documento JSON sull'uscita standard");
  c->add_flag("--strict", o.rigoroso, "un avviso fa fallire la costruzione prima che alcun file sia scritto");
  c->add_option("--pendenza-positiva", o.pendenza_positiva,
                "che cosa è una pendenza positiva per le analisi della frenatura e della corsa: salita o discesa")
      ->check(CLI::IsMember({"salita", "discesa"}))
      ->capture_default_str();
  c->add_flag("--tutti", o.tutte,
              "mostra anche le diagnostiche che seguono da fini riga non CR LF, da testo in UTF-8 o da argomenti "
              "scambiati; senza SERVIZIO, prende ogni servizio <linea>_<treno>-.txt accanto alla linea");
}

}  // namespace

void registra_build(CLI::App& app, int* stato) {
  auto o = std::make_shared<opzioni_build>();
  CLI::App* c = app.add_subcommand(
      "build", "compila una descrizione della linea e una del servizio nei tre file binari del simulatore");
  opzioni_sorgenti(c, *o);
  c->add_flag("--no-alignment", o->senza_tracciato, "non calcola il tracciato e non scrive il file di allineamento");
  c->add_option("-o,--output", o->uscita, "cartella dei file binari, creata se manca")->capture_default_str();
  c->footer(stati_uscita);
  c->callback([o, stato] { *stato = esegui_build(*o); });
}

void registra_check(CLI::App& app, int* stato) {
  auto o = std::make_shared<opzioni_build>();
  o->scrivi = false;
  CLI::App* c = app.add_subcommand(
      "check", "controlla le due descrizioni come scenario build, con le stesse diagnostiche, senza scrivere file");
  opzioni_sorgenti(c, *o);
  c->add_flag("--no-alignment", o->senza_tracciato, "non calcola il tracciato e non legge le curve");
  c->add_flag("--orario", o->orario,
              "stampa il margine dell'orario tra ogni coppia di stazioni con un orario; un orario impossibile o "
              "senza la sosta minima è un avviso");
  c->footer(stati_uscita_check);
  c->callback([o, stato] { *stato = esegui_build(*o); });
}

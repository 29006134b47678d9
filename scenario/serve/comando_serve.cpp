// `scenario serve`: a live preview of the route in the browser. Its command
// line is registered here, in the executable; the server itself is the serve
// module (modulo_serve.cpp), opened with dlopen only when the subcommand runs,
// so that no other start of `scenario` loads cpp-httplib and the libraries
// it brings (OpenSSL, brotli, zlib).
#include <dlfcn.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_nuovo.h"
#include "core/nomi_file.h"
#include "session/stato_uscita.h"
#include "scenario/serve/opzioni_serve.h"

namespace {

// Where the module may be: beside the real executable (the build tree), then
// in the package's private folder relative to it (bin/ -> lib/crea-scenario/).
std::vector<std::filesystem::path> percorsi_modulo() {
  std::error_code e;
  const std::filesystem::path eseguibile = std::filesystem::read_symlink("/proc/self/exe", e);
  if (e) return {};
  const std::filesystem::path cartella = eseguibile.parent_path();
  return {cartella / nome_modulo_serve, (cartella / cartella_modulo_installato / nome_modulo_serve).lexically_normal()};
}

// dlerror()'s reason, without the path it usually starts with.
std::string motivo_dl(const std::filesystem::path& percorso) {
  const char* d = dlerror();
  std::string m = d != nullptr ? d : "motivo sconosciuto";
  const std::string prefisso = percorso.string() + ": ";
  if (m.compare(0, prefisso.size(), prefisso) == 0) m.erase(0, prefisso.size());
  return m;
}

int esegui_dal_modulo(const opzioni_serve& o) {
  std::string perche;
  void* modulo = apri_modulo_serve(perche);
  if (modulo == nullptr) {
    std::cerr << "scenario serve: " << perche << "\n";
    return stato_uscita::interrotta;
  }
  void* ingresso = dlsym(modulo, nome_ingresso_serve);
  if (ingresso == nullptr) {
    std::cerr << "scenario serve: il modulo " << nome_modulo_serve << " non ha " << nome_ingresso_serve << "\n";
    return stato_uscita::interrotta;
  }
  return reinterpret_cast<ingresso_serve>(ingresso)(&o);
}

}  // namespace

void* apri_modulo_serve(std::string& perche) {
  static std::mutex m;
  static void* aperto = nullptr;
  const std::lock_guard<std::mutex> l(m);
  if (aperto != nullptr) return aperto;
  std::string tentativi;
  for (const std::filesystem::path& p : percorsi_modulo()) {
    // RTLD_NOW: a symbol the executable lacks fails here, with its name, and
    // not in the middle of a request. The module stays loaded until the
    // process ends: its threads and its signal handler live as long as the server.
    aperto = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (aperto != nullptr) return aperto;
    tentativi += (tentativi.empty() ? "" : "; ") + p.string() + ": " + motivo_dl(p);
  }
  if (tentativi.empty()) tentativi = "la cartella del programma (/proc/self/exe) non si può leggere";
  perche = std::string("impossibile caricare il modulo dell'anteprima ") + nome_modulo_serve + ": " + tentativi;
  return nullptr;
}

namespace {

std::string nome_di(const std::filesystem::path& p) {
  const std::u8string u = p.filename().u8string();
  return std::string(u.begin(), u.end());
}

// Several services, or --tutti without one: the names come from the files,
// as `scenario build` takes them.
void servizi_dai_file(opzioni_serve& o, const std::vector<std::string>& dati) {
  const std::filesystem::path linea = percorso_utf8(o.linea);
  std::vector<std::filesystem::path> servizi;
  for (const std::string& v : dati) servizi.push_back(percorso_utf8(v));
  if (servizi.empty()) {
    if (!nome_di(linea).ends_with("_linea.txt"))
      throw CLI::ValidationError("LINEA", "con --tutti la linea deve chiamarsi <linea>_linea.txt");
    servizi = servizi_accanto(linea);
    if (servizi.empty())
      throw CLI::ValidationError(
          "--tutti", "accanto a «" + ascii_visibile(nome_di(linea)) + "» non c'è alcun servizio <linea>_<treno>-.txt");
  }
  for (const std::filesystem::path& v : servizi) {
    const auto id = identita_dai_file(linea, v);
    if (!id)
      throw CLI::ValidationError("SERVIZIO",
                                 "con più servizi i nomi vengono dai file: la linea deve chiamarsi "
                                 "<linea>_linea.txt e ogni servizio <linea>_<treno>-.txt, e «" +
                                     ascii_visibile(nome_di(v)) + "» non ha questa forma accanto a «" +
                                     ascii_visibile(nome_di(linea)) + "»");
    if (std::find(o.treni.begin(), o.treni.end(), id->second) != o.treni.end())
      throw CLI::ValidationError("SERVIZIO", "il treno " + ascii_visibile(id->second) + " è nominato due volte");
    o.nome_linea = id->first;
    o.servizi.push_back(v.string());
    o.treni.push_back(id->second);
  }
  // One service found beside the line is shown as one named alone.
  if (o.servizi.size() == 1) {
    o.servizio = o.servizi.front();
    o.treno = o.treni.front();
    o.servizi.clear();
    o.treni.clear();
  }
}

}  // namespace

void registra_serve(CLI::App& app, int* stato) {
  auto o = std::make_shared<opzioni_serve>();
  auto servizi = std::make_shared<std::vector<std::string>>();
  auto tutti = std::make_shared<bool>(false);
  CLI::App* c = app.add_subcommand(
      "serve",
      "anteprima dal vivo nel browser: costruisce le sorgenti in memoria a ogni salvataggio e mostra pianta, profili "
      "e diagnostiche");
  c->add_option("LINEA", o->linea, "la descrizione della linea")->required();
  c->add_option("SERVIZIO", *servizi,
                "la descrizione del servizio; con più servizi, ciascuno costruito sulla stessa linea e tutti i treni "
                "su un solo grafico");
  c->add_option("--route", o->nome_linea,
                "nome della linea (nome dei file scaricati); se manca, dal nome <linea>_linea.txt di LINEA");
  c->add_option("--train", o->treno,
                "numero del treno (nome dei file scaricati); se manca, dal nome <linea>_<treno>-.txt di SERVIZIO");
  c->add_flag("--tutti", *tutti, "senza SERVIZIO, prende ogni servizio <linea>_<treno>-.txt accanto alla linea");
  c->add_option("--port", o->porta, "porta su 127.0.0.1 e ::1; 0 prende una porta libera")->capture_default_str();
  c->add_flag("--open", o->apri,
              "apre l'indirizzo nel browser del desktop (xdg-open), attraverso un file di rinvio privato");
  c->footer(
      "Scrive l'indirizzo (http://127.0.0.1:PORTA/GETTONE/, il gettone estratto a caso a ogni avvio) come prima riga "
      "dell'uscita standard e una riga per costruzione sull'errore standard; non scrive alcun file. Ctrl-C lo "
      "ferma.\n"
      "Con più servizi, o con --tutti, i nomi della linea e dei treni vengono dai nomi dei file: --route e --train "
      "non si danno.\n"
      "Stato di uscita: 0 fermato con Ctrl-C (o SIGTERM); 2 nomi non validi, una riga di comando errata, una "
      "cartella che non si può sorvegliare o una porta occupata.\n"
      "Guida per gli autori: doc/anteprima.md");
  c->callback([o, servizi, tutti, stato, c] {
    if (servizi->empty() && !*tutti) throw CLI::RequiredError("SERVIZIO");
    if (*tutti && !servizi->empty())
      throw CLI::ValidationError("--tutti", "con --tutti non si nomina alcun servizio: li prende tutti");
    if (servizi->size() > 1 || *tutti) {
      if (c->count("--route") > 0 || c->count("--train") > 0)
        throw CLI::ValidationError(c->count("--route") > 0 ? "--route" : "--train",
                                   "con più servizi, o con --tutti, i nomi della linea e dei treni vengono dai "
                                   "nomi dei file");
      servizi_dai_file(*o, *servizi);
      *stato = esegui_dal_modulo(*o);
      return;
    }
    o->servizio = servizi->front();
    // The names the build and the downloads take: those given, else the files'.
    const auto data = [c](const char* opzione, const std::string& v) {
      return c->count(opzione) > 0 ? std::optional<std::string>(v) : std::nullopt;
    };
    const nomi_scelti n = nomi_dai_file(percorso_utf8(o->linea), percorso_utf8(o->servizio),
                                        data("--route", o->nome_linea), data("--train", o->treno));
    if (!n.avviso.empty()) std::cerr << "scenario: " << n.avviso << "\n";
    o->nome_linea = n.nome_linea;
    o->treno = n.numero_treno;
    *stato = esegui_dal_modulo(*o);
  });
}

// The benchmark of the preview tied to the editor: the built `scenario lsp`
// driven on pipes as an editor drives it, its page opened with
// `scenario.anteprima` and the page's event stream held open as the page
// holds it. Two directions, each timed in every round:
//
//   page → editor   from just before the POST of a click to /vai to the
//                   window/showDocument read on the server's standard output;
//   editor → page   from just before a textDocument/documentHighlight is
//                   written on its standard input to the "cursore" event read
//                   on the page's event stream.
//
// Each on the embedded sources and on the 1000 km generated route, at rest
// and with an edit pending (a didChange written just before, so that the
// page's new build runs while the two are timed). Not part of the test
// suite. Usage: banco_anteprima_lsp [prove] (default 40 rounds per case).
//
// Exit status: 0 when every case meets the target (95th percentile under
// 100 ms in both directions), 1 when one misses it, 2 when a step fails.
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/cartella_temporanea.h"
#include "core/codifica_testo.h"
#include "core/costanti.h"
#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "documents/documenti.h"
#include "documents/scrivi_documento.h"
#include "scenario/lsp/documenti_aperti.h"
#include "scenario/lsp/protocollo.h"
#include "test_support/percorso_generato.h"

extern char** environ;

namespace {

using orologio = std::chrono::steady_clock;
using nlohmann::json;
constexpr double obiettivo_ms = 100;
constexpr auto attesa_massima = std::chrono::seconds(30);

double ms(orologio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What arrived on one channel, each item with the time it was read.
template <typename T>
struct arrivi {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<orologio::time_point, T>> v;
  bool finito = false;

  void aggiungi(orologio::time_point t, T x) {
    {
      const std::lock_guard<std::mutex> l(m);
      v.emplace_back(t, std::move(x));
    }
    cv.notify_all();
  }
  size_t quanti() {
    const std::lock_guard<std::mutex> l(m);
    return v.size();
  }
  // The first item from index `da` on for which `cerca` holds, with its time.
  std::pair<orologio::time_point, T> attendi(size_t da, const std::function<bool(const T&)>& cerca, const char* cosa) {
    std::unique_lock<std::mutex> l(m);
    const auto scadenza = orologio::now() + attesa_massima;
    for (size_t i = da;; ++i) {
      if (!cv.wait_until(l, scadenza, [&] { return i < v.size() || finito; }) || i >= v.size())
        throw guasto_esecuzione(std::string("non è arrivato: ") + cosa);
      if (cerca(v[i].second)) return v[i];
    }
  }
};

// `scenario lsp` on pipes; a thread reads its messages as they come.
struct server_lsp {
  pid_t pid = -1;
  int verso = -1, da = -1;
  arrivi<json> messaggi;
  std::thread lettore;

  server_lsp() {
    int dentro[2], fuori[2];
    if (pipe2(dentro, O_CLOEXEC) != 0 || pipe2(fuori, O_CLOEXEC) != 0) throw guasto_esecuzione("pipe");
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_adddup2(&azioni, dentro[0], 0);
    posix_spawn_file_actions_adddup2(&azioni, fuori[1], 1);
    posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
    const char* argomenti[] = {ESEGUIBILE_SCENARIO, "lsp", nullptr};
    if (posix_spawn(&pid, ESEGUIBILE_SCENARIO, &azioni, nullptr, const_cast<char* const*>(argomenti), environ) != 0)
      throw guasto_esecuzione("impossibile avviare scenario lsp");
    posix_spawn_file_actions_destroy(&azioni);
    close(dentro[0]);
    close(fuori[1]);
    verso = dentro[1];
    da = fuori[0];
    lettore = std::thread([this] {
      lettore_messaggi l;
      char b[1 << 16];
      for (ssize_t n; (n = read(da, b, sizeof b)) > 0;) {
        const auto ora = orologio::now();
        l.aggiungi(std::string_view(b, static_cast<size_t>(n)));
        for (estratto e = l.prossimo(); e.esito == esito_lettura::messaggio; e = l.prossimo())
          messaggi.aggiungi(ora, json::parse(e.corpo));
      }
      const std::lock_guard<std::mutex> g(messaggi.m);
      messaggi.finito = true;
      messaggi.cv.notify_all();
    });
  }
  ~server_lsp() {
    if (verso >= 0) close(verso);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (lettore.joinable()) lettore.join();
    close(da);
  }

  void invia(const json& m) {
    const std::string t = incornicia(m);
    for (size_t scritti = 0; scritti < t.size();) {
      const ssize_t n = write(verso, t.data() + scritti, t.size() - scritti);
      if (n <= 0) throw guasto_esecuzione("il server non legge più");
      scritti += static_cast<size_t>(n);
    }
  }
  json risposta(int64_t id) {
    return messaggi
        .attendi(
            0, [id](const json& m) { return m.contains("id") && m["id"] == id && !m.contains("method"); },
            "la risposta del server")
        .second;
  }
  // shutdown, exit, and the server's end.
  void chiudi() {
    invia({{"jsonrpc", "2.0"}, {"id", 999999}, {"method", "shutdown"}});
    risposta(999999);
    invia({{"jsonrpc", "2.0"}, {"method", "exit"}});
    close(verso);
    verso = -1;
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

// One event of the page's stream: its name and its data.
struct evento {
  std::string nome, dati;
};

struct figure {
  double mediana = 0, p95 = 0, massimo = 0;
};

figure figure_di(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  figure f;
  f.mediana = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  f.p95 = v[static_cast<size_t>(std::ceil(0.95 * static_cast<double>(v.size()))) - 1];
  f.massimo = v.back();
  return f;
}

// The 95th percentiles of one case, in each direction and condition.
struct esito_caso {
  double peggiore = 0;
};

void stampa(const std::string& caso, const char* condizione, const char* verso, const std::vector<double>& v,
            esito_caso& e) {
  const figure f = figure_di(v);
  e.peggiore = std::max(e.peggiore, f.p95);
  std::printf("| %s | %s | %s | %.1f | %.1f | %.1f |\n", caso.c_str(), condizione, verso, f.mediana, f.p95, f.massimo);
  std::fflush(stdout);
}

esito_caso misura_caso(const std::string& caso, const std::string& linea, const std::string& servizio, int prove) {
  cartella_temporanea c("banco_anteprima_lsp");
  const std::filesystem::path l = c.percorso / "Banco_linea.txt", s = c.percorso / "Banco_2604-.txt";
  scrivi_file_nuovo(l, linea);
  scrivi_file_nuovo(s, servizio);
  const std::string uri_linea = uri_da_percorso(l), uri_servizio = uri_da_percorso(s);
  const std::string testo_servizio = utf8_da_1252(servizio);

  server_lsp x;
  json capacita;
  capacita["window"]["showDocument"]["support"] = true;
  const json inizio = {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capacita}};
  x.invia({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", inizio}});
  x.risposta(1);
  x.invia({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  for (const auto& [uri, testo] : {std::pair{uri_linea, utf8_da_1252(linea)}, std::pair{uri_servizio, testo_servizio}})
    x.invia(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params", {{"textDocument", {{"uri", uri}, {"languageId", "scenario"}, {"version", 1}, {"text", testo}}}}}});
  x.invia({{"jsonrpc", "2.0"},
           {"id", 2},
           {"method", "workspace/executeCommand"},
           {"params", {{"command", "scenario.anteprima"}, {"arguments", {uri_servizio}}}}});
  const json r = x.risposta(2);
  if (!r.contains("result")) throw guasto_esecuzione("anteprima non avviata: " + r.dump());
  const std::string indirizzo = r["result"]["indirizzo"];
  const std::string schema = "http://127.0.0.1:";
  const int porta = std::atoi(indirizzo.c_str() + schema.size());
  const std::string radice = indirizzo.substr(indirizzo.find('/', schema.size()));
  const std::string origine = schema + std::to_string(porta);

  // The page's event stream, read as the page reads it.
  arrivi<evento> eventi;
  httplib::Client flusso("127.0.0.1", porta);
  flusso.set_read_timeout(120, 0);
  std::thread t([&] {
    std::string resto;
    flusso.Get(radice + "eventi", [&](const char* dati, size_t n) {
      const auto ora = orologio::now();
      resto.append(dati, n);
      for (size_t fine; (fine = resto.find("\n\n")) != std::string::npos; resto.erase(0, fine + 2)) {
        const std::string blocco = resto.substr(0, fine);
        evento e;
        for (size_t i = 0; i < blocco.size();) {
          const size_t a = std::min(blocco.find('\n', i), blocco.size());
          const std::string riga = blocco.substr(i, a - i);
          if (riga.rfind("event: ", 0) == 0) e.nome = riga.substr(7);
          if (riga.rfind("data: ", 0) == 0) e.dati = riga.substr(6);
          i = a + 1;
        }
        if (!e.nome.empty()) eventi.aggiungi(ora, std::move(e));
      }
      return true;
    });
    const std::lock_guard<std::mutex> g(eventi.m);
    eventi.finito = true;
    eventi.cv.notify_all();
  });
  // However the case ends, the stream's thread ends with it.
  struct fine_flusso {
    httplib::Client& c;
    std::thread& t;
    ~fine_flusso() {
      c.stop();
      if (t.joinable()) t.join();
    }
  } fine{flusso, t};
  eventi.attendi(
      0, [](const evento& e) { return e.nome == "costruzione"; }, "il primo evento della pagina");

  // The service's stations, in turn: their records' lines are clicked and pointed at.
  httplib::Client pagina("127.0.0.1", porta);
  pagina.set_read_timeout(60, 0);
  const auto st = pagina.Get(radice + "stato.json");
  if (!st || st->status != 200) throw guasto_esecuzione("stato non ricevuto");
  std::vector<int> righe;
  const json stato = json::parse(st->body);
  for (const json& k : stato["immagine"]["stazioni"]) righe.push_back(k["sorgente"]["riga"]);
  if (righe.size() < 2) throw guasto_esecuzione("la pagina mostra meno di due stazioni");
  const httplib::Headers intestazioni = {{"Origin", origine}};

  esito_caso e;
  int64_t id = 10, versione = 1;
  int costruzione = 1;
  for (const bool in_corso : {false, true}) {
    std::vector<double> a_editore, a_pagina;
    for (int prova = 0; prova <= prove; ++prova) {
      if (in_corso)
        x.invia({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", uri_servizio}, {"version", ++versione}}},
                   {"contentChanges", {{{"text", testo_servizio}}}}}}});
      const int riga = righe[static_cast<size_t>(prova) % righe.size()];
      const std::string dati_cursore = json{{"file", s.string()}, {"riga", riga}}.dump();

      // Editor to page.
      const size_t eventi_prima = eventi.quanti();
      const orologio::time_point inizio_cursore = orologio::now();
      x.invia({{"jsonrpc", "2.0"},
               {"id", ++id},
               {"method", "textDocument/documentHighlight"},
               {"params",
                {{"textDocument", {{"uri", uri_servizio}}}, {"position", {{"line", riga - 1}, {"character", 0}}}}}});
      const orologio::time_point fine_cursore =
          eventi
              .attendi(
                  eventi_prima, [&](const evento& v) { return v.nome == "cursore" && v.dati == dati_cursore; },
                  "l'evento del cursore")
              .first;

      // Page to editor.
      const size_t messaggi_prima = x.messaggi.quanti();
      const orologio::time_point inizio_clic = orologio::now();
      const auto risposta = pagina.Post(radice + "vai", intestazioni, json{{"file", s.string()}, {"riga", riga}}.dump(),
                                        "application/json");
      if (!risposta || risposta->status != 200) throw guasto_esecuzione("clic rifiutato");
      const orologio::time_point fine_clic = x.messaggi
                                                 .attendi(
                                                     messaggi_prima,
                                                     [&](const json& m) {
                                                       return m.value("method", "") == "window/showDocument" &&
                                                              m["params"].contains("selection") &&
                                                              m["params"]["selection"]["start"]["line"] == riga - 1;
                                                     },
                                                     "window/showDocument del clic")
                                                 .first;

      // The round's build shown before the next round.
      if (in_corso)
        costruzione = std::stoi(
            eventi
                .attendi(
                    eventi_prima,
                    [&](const evento& v) { return v.nome == "costruzione" && std::stoi(v.dati) > costruzione; },
                    "la costruzione della modifica")
                .second.dati);
      if (prova == 0) continue;  // the first round warms the caches
      a_pagina.push_back(ms(fine_cursore - inizio_cursore));
      a_editore.push_back(ms(fine_clic - inizio_clic));
    }
    const char* condizione = in_corso ? "modifica in corso" : "a riposo";
    stampa(caso, condizione, "pagina → editor", a_editore, e);
    stampa(caso, condizione, "editor → pagina", a_pagina, e);
  }
  x.chiudi();
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int prove = argc == 2 ? std::max(1, std::atoi(argv[1])) : 40;
    std::printf("Dall'editor alla pagina e ritorno, attraverso scenario lsp (%d prove per caso, ms)\n\n", prove);
    std::printf("| caso | condizione | verso | mediana | 95° percentile | il più lento |\n");
    std::printf("|---|---|---|---|---|---|\n");
    const esito_caso incorporato =
        misura_caso("incorporato (103 km)", testo_documento(righe_linea()), testo_documento(righe_treno()), prove);
    const esito_caso generato = misura_caso("generato (1000 km)", linea_generata(lunghezza_massima),
                                            servizio_generato(lunghezza_massima), prove);
    const double peggiore = std::max(incorporato.peggiore, generato.peggiore);
    const bool riuscito = peggiore < obiettivo_ms;
    std::printf(
        "\nobiettivo (95° percentile sotto %.0f ms in entrambi i versi, su entrambi i percorsi): %s (%.1f ms)\n",
        obiettivo_ms, riuscito ? "raggiunto" : "mancato", peggiore);
    return riuscito ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "banco_anteprima_lsp: %s\n", e.what());
    return 2;
  }
}

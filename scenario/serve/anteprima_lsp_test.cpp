// The preview started from the editor, through the real `scenario lsp`
// driven as an editor drives it: the command opens the page, a click of the
// page (a POST with the run's token, from the page's own Origin) comes back
// as window/showDocument on the record's line, and the cursor reaches the
// page's event stream.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/codifica_testo.h"
#include "core/file_nuovo.h"
#include "scenario/lsp/documenti_aperti.h"
#include "scenario/lsp/protocollo.h"
#include "test_support/cartella_prova.h"
#include "test_support/percorso_generato.h"
#include "test_support/sorgenti_prova.h"

extern char** environ;

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// A running `scenario lsp` on pipes, with the two sources of the fixture in a
// folder of their own.
struct editore_prova {
  cartella_prova cartella;
  fs::path linea = cartella.percorso / "Valle_linea.txt";
  fs::path servizio = cartella.percorso / "Valle_2604-.txt";
  std::string uri_servizio = uri_da_percorso(servizio);
  pid_t pid = -1;
  int verso_server = -1, dal_server = -1;
  lettore_messaggi lettore;
  std::vector<json> ricevuti;

  editore_prova() {
    scrivi_file_nuovo(linea, linea_prova_build);
    scrivi_file_nuovo(servizio, servizio_prova_build);
    int dentro[2], fuori[2];
    EXPECT_EQ(pipe2(dentro, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(fuori, O_CLOEXEC), 0);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_adddup2(&azioni, dentro[0], 0);
    posix_spawn_file_actions_adddup2(&azioni, fuori[1], 1);
    const char* argomenti[] = {ESEGUIBILE_SCENARIO, "lsp", nullptr};
    EXPECT_EQ(posix_spawn(&pid, ESEGUIBILE_SCENARIO, &azioni, nullptr, const_cast<char* const*>(argomenti), environ),
              0);
    posix_spawn_file_actions_destroy(&azioni);
    close(dentro[0]);
    close(fuori[1]);
    verso_server = dentro[1];
    dal_server = fuori[0];
  }
  ~editore_prova() {
    if (verso_server >= 0) close(verso_server);
    close(dal_server);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  void invia(const json& m) {
    const std::string t = incornicia(m);
    ASSERT_EQ(write(verso_server, t.data(), t.size()), static_cast<ssize_t>(t.size()));
  }
  void richiesta(int id, const std::string& metodo, json p) {
    invia({{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", std::move(p)}});
  }
  void notifica(const std::string& metodo, json p) {
    invia({{"jsonrpc", "2.0"}, {"method", metodo}, {"params", std::move(p)}});
  }

  // The first message from the server for which `cerca` holds, among those
  // not yet looked at (null after 15 s); the ones before it are kept.
  json attendi(const std::function<bool(const json&)>& cerca) {
    const auto fine = std::chrono::steady_clock::now() + 15s;
    for (size_t visti = 0;;) {
      for (; visti < ricevuti.size(); ++visti)
        if (cerca(ricevuti[visti])) return ricevuti[visti];
      for (estratto e = lettore.prossimo(); e.esito == esito_lettura::messaggio; e = lettore.prossimo())
        ricevuti.push_back(json::parse(e.corpo));
      if (visti < ricevuti.size()) continue;
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - std::chrono::steady_clock::now());
      pollfd p{dal_server, POLLIN, 0};
      if (resta.count() <= 0 || poll(&p, 1, static_cast<int>(resta.count())) <= 0) return json();
      char b[65536];
      const ssize_t n = read(dal_server, b, sizeof b);
      if (n <= 0) return json();
      lettore.aggiungi(std::string_view(b, static_cast<size_t>(n)));
    }
  }
  // What the server has written so far, read without waiting: a server whose
  // output is not read stops at a full pipe.
  void raccogli() {
    char b[65536];
    for (pollfd p{dal_server, POLLIN, 0}; poll(&p, 1, 0) > 0;) {
      const ssize_t n = read(dal_server, b, sizeof b);
      if (n <= 0) return;
      lettore.aggiungi(std::string_view(b, static_cast<size_t>(n)));
    }
  }
  json risposta(int id) {
    return attendi([id](const json& m) { return m.contains("id") && m["id"] == id && !m.contains("method"); });
  }
  std::vector<json> mostrati() const {
    std::vector<json> v;
    for (const json& m : ricevuti)
      if (m.value("method", "") == "window/showDocument") v.push_back(m);
    return v;
  }

  // initialize (with or without window.showDocument, and with `opzioni`), initialized, and the service
  // description open.
  void apri(bool mostra_documenti, const json& opzioni = nullptr) {
    inizializza(mostra_documenti, opzioni);
    apri_documento(uri_servizio, servizio_prova_build);
  }
  void inizializza(bool mostra_documenti, const json& opzioni = nullptr, bool configurazione = false) {
    json capacita = json::object();
    if (mostra_documenti) capacita["window"] = {{"showDocument", {{"support", true}}}};
    if (configurazione) capacita["workspace"] = {{"configuration", true}};
    json p = {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", capacita}};
    if (!opzioni.is_null()) p["initializationOptions"] = opzioni;
    richiesta(1, "initialize", p);
    ASSERT_FALSE(risposta(1).is_null());
    notifica("initialized", json::object());
  }
  void apri_documento(const std::string& uri, const std::string& testo) {
    notifica(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "scenario"}, {"version", 1}, {"text", utf8_da_1252(testo)}}}});
  }
  void cambia_servizio(int versione, const std::string& testo) {
    notifica("textDocument/didChange", {{"textDocument", {{"uri", uri_servizio}, {"version", versione}}},
                                        {"contentChanges", {{{"text", utf8_da_1252(testo)}}}}});
  }

  // The server's exit status once its input ends (-1 if it has not ended within 15 s).
  int fine() {
    close(verso_server);
    verso_server = -1;
    for (int i = 0; i < 1500; ++i) {
      int stato = 0;
      if (waitpid(pid, &stato, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
      }
      usleep(10000);
    }
    return -1;
  }
};

struct indirizzo_pagina {
  int porta = 0;
  std::string gettone;
};

indirizzo_pagina leggi_indirizzo(const std::string& a) {
  const std::string inizio = "http://127.0.0.1:";
  indirizzo_pagina i;
  if (a.rfind(inizio, 0) != 0 || a.back() != '/') return i;
  i.porta = std::atoi(a.c_str() + inizio.size());
  const size_t barra = a.find('/', inizio.size());
  i.gettone = a.substr(barra + 1, a.size() - barra - 2);
  return i;
}

// A click of the page: POST /vai with `origine` (none when empty).
int clic(const indirizzo_pagina& i, const std::string& percorso, const std::string& origine, const json& corpo,
         std::string* risposta = nullptr) {
  httplib::Client c("127.0.0.1", i.porta);
  c.set_read_timeout(10, 0);
  httplib::Headers h;
  if (!origine.empty()) h.emplace("Origin", origine);
  auto r = c.Post(percorso.c_str(), h, corpo.dump(), "application/json");
  if (!r) return 0;
  if (risposta) *risposta = r->body;
  return r->status;
}

TEST(AnteprimaLsp, ComandoApreLaPaginaEIlClicPortaAllaRiga) {
  editore_prova e;
  e.apri(true);
  e.richiesta(2, "workspace/executeCommand", {{"command", "scenario.anteprima"}, {"arguments", {e.uri_servizio}}});
  const json r = e.risposta(2);
  ASSERT_TRUE(r.contains("result")) << r.dump();
  const std::string indirizzo = r["result"]["indirizzo"];
  const json aperta = e.attendi([](const json& m) { return m.value("method", "") == "window/showDocument"; });
  ASSERT_FALSE(aperta.is_null());
  EXPECT_EQ(aperta["params"]["uri"], indirizzo);
  EXPECT_EQ(aperta["params"]["external"], true);
  const indirizzo_pagina i = leggi_indirizzo(indirizzo);
  ASSERT_GT(i.porta, 0) << indirizzo;

  // The page is built from the editor's texts; its first station is a record of the service description.
  httplib::Client c("127.0.0.1", i.porta);
  auto s = c.Get(("/" + i.gettone + "/stato.json").c_str());
  ASSERT_TRUE(s && s->status == 200);
  const json stato = json::parse(s->body);
  ASSERT_TRUE(stato["immagine"].is_object());
  const json sorgente = stato["immagine"]["stazioni"][0]["sorgente"];
  EXPECT_EQ(sorgente["file"], e.servizio.string());
  const int riga = sorgente["riga"];
  const std::string propria = "http://127.0.0.1:" + std::to_string(i.porta);
  const json corpo = {{"file", sorgente["file"]}, {"riga", riga}};

  // Refused: without the token, from another site, without an Origin; and a file not of the pair.
  struct caso {
    std::string percorso, origine;
    json corpo;
    int stato;
  } rifiutati[] = {
      {"/vai", propria, corpo, 404},
      {"/" + std::string(i.gettone.size(), '0') + "/vai", propria, corpo, 404},
      {"/" + i.gettone + "/vai", "http://esempio.invalid", corpo, 403},
      {"/" + i.gettone + "/vai", "null", corpo, 403},
      {"/" + i.gettone + "/vai", "", corpo, 403},
      {"/" + i.gettone + "/vai", propria, {{"file", e.servizio.string()}}, 400},
  };
  for (const caso& k : rifiutati)
    EXPECT_EQ(clic(i, k.percorso, k.origine, k.corpo), k.stato) << k.percorso << " " << k.origine;
  std::string risposta;
  EXPECT_EQ(clic(i, "/" + i.gettone + "/vai", propria, {{"file", "/etc/passwd"}, {"riga", 1}}, &risposta), 200);
  EXPECT_EQ(json::parse(risposta)["editore"], false);

  ASSERT_EQ(clic(i, "/" + i.gettone + "/vai", propria, corpo, &risposta), 200);
  EXPECT_EQ(json::parse(risposta)["editore"], true);
  const json vai = e.attendi([](const json& m) {
    return m.value("method", "") == "window/showDocument" && !m["params"].contains("external");
  });
  ASSERT_FALSE(vai.is_null());
  EXPECT_EQ(vai["params"]["uri"], e.uri_servizio);
  EXPECT_EQ(vai["params"]["takeFocus"], true);
  EXPECT_EQ(vai["params"]["selection"]["start"], json({{"line", riga - 1}, {"character", 0}}));
  EXPECT_EQ(vai["params"]["selection"]["end"], json({{"line", riga}, {"character", 0}}));
  // Only the click that was let through moved the editor.
  e.richiesta(3, "shutdown", nullptr);
  ASSERT_FALSE(e.risposta(3).is_null());
  EXPECT_EQ(e.mostrati().size(), 2u);
}

// What the event stream has sent until `fine` is in it (or 15 s passed).
std::string flusso_fino_a(int fd, const std::string& fine) {
  std::string r;
  const auto scadenza = std::chrono::steady_clock::now() + 15s;
  char b[65536];
  while (r.find(fine) == std::string::npos) {
    const auto resta =
        std::chrono::duration_cast<std::chrono::milliseconds>(scadenza - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (resta.count() <= 0 || poll(&p, 1, static_cast<int>(resta.count())) <= 0) break;
    const ssize_t n = recv(fd, b, sizeof b, 0);
    if (n <= 0) break;
    r.append(b, static_cast<size_t>(n));
  }
  return r;
}

// The page's event stream, its request sent (-1 when it cannot connect).
int apri_flusso(const indirizzo_pagina& i) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(i.porta));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string get =
      "GET /" + i.gettone + "/eventi HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(i.porta) + "\r\n\r\n";
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      send(fd, get.data(), get.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(get.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(AnteprimaLsp, IlCursoreArrivaAllaPaginaEIlMessaggioSenzaShowDocument) {
  editore_prova e;
  e.apri(false);
  e.richiesta(2, "workspace/executeCommand", {{"command", "scenario.anteprima"}, {"arguments", {e.uri_servizio}}});
  const json r = e.risposta(2);
  ASSERT_TRUE(r.contains("result")) << r.dump();
  const std::string indirizzo = r["result"]["indirizzo"];
  // A client that cannot open it hears the address.
  const json messaggio = e.attendi([](const json& m) { return m.value("method", "") == "window/showMessage"; });
  ASSERT_FALSE(messaggio.is_null());
  EXPECT_NE(messaggio["params"]["message"].get<std::string>().find(indirizzo), std::string::npos);
  EXPECT_TRUE(e.mostrati().empty());
  const indirizzo_pagina i = leggi_indirizzo(indirizzo);

  const int fd = apri_flusso(i);
  ASSERT_GE(fd, 0);
  ASSERT_NE(flusso_fino_a(fd, "event: costruzione").find("200 OK"), std::string::npos);

  // documentHighlight, hover and the server's own notification each tell the page the cursor's line.
  const std::string file = json(e.servizio.string()).dump();
  e.richiesta(3, "textDocument/documentHighlight",
              {{"textDocument", {{"uri", e.uri_servizio}}}, {"position", {{"line", 4}, {"character", 0}}}});
  EXPECT_EQ(e.risposta(3)["result"], json::array());
  EXPECT_NE(flusso_fino_a(fd, "\"riga\":5}").find("event: cursore\ndata: {\"file\":" + file + ",\"riga\":5}\n\n"),
            std::string::npos);
  e.richiesta(4, "textDocument/hover",
              {{"textDocument", {{"uri", e.uri_servizio}}}, {"position", {{"line", 6}, {"character", 0}}}});
  EXPECT_NE(flusso_fino_a(fd, "\"riga\":7}").find("event: cursore"), std::string::npos);
  e.notifica("$/scenario/cursore",
             {{"textDocument", {{"uri", e.uri_servizio}}}, {"position", {{"line", 8}, {"character", 0}}}});
  EXPECT_NE(flusso_fino_a(fd, "\"riga\":9}").find("event: cursore"), std::string::npos);

  // A change of the editor's text is a new build of the page, without saving.
  e.notifica("textDocument/didChange", {{"textDocument", {{"uri", e.uri_servizio}, {"version", 2}}},
                                        {"contentChanges", {{{"text", utf8_da_1252(servizio_prova_build)}}}}});
  EXPECT_NE(flusso_fino_a(fd, "event: costruzione\ndata: 2\n").find("data: 2"), std::string::npos);
  close(fd);

  // A page opened or reloaded while the cursor rests hears where it is, after the build.
  const int altro = apri_flusso(i);
  ASSERT_GE(altro, 0);
  EXPECT_NE(flusso_fino_a(altro, "\"riga\":9}")
                .find("event: costruzione\ndata: 2\n\nevent: cursore\ndata: {\"file\":" + file + ",\"riga\":9}\n\n"),
            std::string::npos);
  close(altro);
}

// The addresses of the pages the server asked to open or told, in order.
std::vector<std::string> pagine(const std::vector<json>& ricevuti) {
  std::vector<std::string> v;
  for (const json& m : ricevuti) {
    const std::string metodo = m.value("method", "");
    if (metodo == "window/showDocument" && m["params"].value("external", false))
      v.push_back(m["params"]["uri"]);
    else if (metodo == "window/showMessage" && m["params"].value("type", 0) == 3) {
      const std::string t = m["params"]["message"];
      if (const size_t h = t.find("http://"); h != std::string::npos) v.push_back(t.substr(h));
    }
  }
  return v;
}

json stato_pagina(const indirizzo_pagina& i) {
  httplib::Client c("127.0.0.1", i.porta);
  auto s = c.Get(("/" + i.gettone + "/stato.json").c_str());
  return s && s->status == 200 ? json::parse(s->body) : json();
}

// The setting `anteprima`, from the initialization options or from the
// workspace's configuration: each pair's page opens with its first source,
// once; the other source of an open pair opens no second page.
TEST(AnteprimaLsp, LOpzioneAnteprimaApreLaPaginaDiOgniCoppia) {
  struct caso {
    const char* nome;
    bool mostra_documenti, da_configurazione;
  } casi[] = {{"initializationOptions, window/showDocument", true, false},
              {"workspace/configuration, window/showMessage", false, true}};
  for (const caso& k : casi) {
    SCOPED_TRACE(k.nome);
    editore_prova e;
    e.inizializza(k.mostra_documenti, k.da_configurazione ? json(nullptr) : json{{"anteprima", true}},
                  k.da_configurazione);
    e.apri_documento(e.uri_servizio, servizio_prova_build);
    if (k.da_configurazione) {
      const json chiesta = e.attendi([](const json& m) { return m.value("method", "") == "workspace/configuration"; });
      ASSERT_FALSE(chiesta.is_null());
      e.invia({{"jsonrpc", "2.0"}, {"id", chiesta["id"]}, {"result", {{{"anteprima", true}}}}});
    }
    ASSERT_FALSE(e.attendi([](const json& m) { return !pagine({m}).empty(); }).is_null());
    ASSERT_EQ(pagine(e.ricevuti).size(), 1u);
    const indirizzo_pagina prima = leggi_indirizzo(pagine(e.ricevuti)[0]);
    ASSERT_GT(prima.porta, 0);
    const json stato = stato_pagina(prima);
    ASSERT_TRUE(stato.is_object() && stato["immagine"].is_object());
    EXPECT_EQ(stato["immagine"]["stazioni"][0]["sorgente"]["file"], e.servizio.string());

    // The line description of the same pair, then a second service of the line.
    e.apri_documento(uri_da_percorso(e.linea), linea_prova_build);
    const fs::path altro = e.cartella.percorso / "Valle_2605-.txt";
    e.apri_documento(uri_da_percorso(altro), servizio_prova_build);
    e.richiesta(2, "textDocument/documentHighlight",
                {{"textDocument", {{"uri", e.uri_servizio}}}, {"position", {{"line", 0}, {"character", 0}}}});
    ASSERT_FALSE(e.risposta(2).is_null());
    const std::vector<std::string> v = pagine(e.ricevuti);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NE(v[1], v[0]);
    const json seconda = stato_pagina(leggi_indirizzo(v[1]));
    ASSERT_TRUE(seconda.is_object() && seconda["immagine"].is_object());
    EXPECT_EQ(seconda["immagine"]["stazioni"][0]["sorgente"]["file"], altro.string());
  }
}

// What the event stream sends within `ms` milliseconds.
std::string leggi_flusso(int fd, int ms) {
  std::string r;
  char b[65536];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, ms) > 0) {
    const ssize_t n = recv(fd, b, sizeof b, 0);
    if (n <= 0) break;
    r.append(b, static_cast<size_t>(n));
  }
  return r;
}

// The events of the stream read so far, "costruzione" numbers only.
std::vector<int> costruzioni(const std::string& flusso) {
  std::vector<int> v;
  const std::string segno = "event: costruzione\ndata: ";
  for (size_t i = flusso.find(segno); i != std::string::npos; i = flusso.find(segno, i + 1))
    v.push_back(std::atoi(flusso.c_str() + i + segno.size()));
  return v;
}

// A burst of changes while the preview builds: the page ends on the newest
// text, its builds only ever move forward, and the server exits cleanly with
// a build of a longer route still in flight.
TEST(AnteprimaLsp, UnaRafficaDiModificheFinisceSulTestoPiuNuovo) {
  editore_prova e;
  const std::string linea = linea_generata(250000), servizio = servizio_generato(250000);
  e.inizializza(false);
  e.apri_documento(uri_da_percorso(e.linea), linea);
  e.apri_documento(e.uri_servizio, servizio);
  e.richiesta(2, "workspace/executeCommand", {{"command", "scenario.anteprima"}, {"arguments", {e.uri_servizio}}});
  const json r = e.risposta(2);
  ASSERT_TRUE(r.contains("result")) << r.dump();
  const indirizzo_pagina i = leggi_indirizzo(r["result"]["indirizzo"]);
  const int fd = apri_flusso(i);
  ASSERT_GE(fd, 0);
  std::string flusso = flusso_fino_a(fd, "event: costruzione");

  // Each change sets the speed of the first restriction; the last one sets it to 35 km/h.
  const std::string primo = servizio.substr(servizio.find("rallentamento,"));
  const std::string riga = primo.substr(0, primo.find("\r\n"));
  ASSERT_EQ(stato_pagina(i)["immagine"]["rallentamenti"][0]["velocita"], 60);
  int versione = 2;
  for (int k = 0; k < 12; ++k) {
    std::string t = servizio, nuova = riga;
    const size_t inizio = nuova.find(',', nuova.find(',') + 1) + 1, fine = nuova.find(',', inizio);
    nuova.replace(inizio, fine - inizio, std::to_string(k == 11 ? 35 : 40 + k));
    t.replace(t.find(riga), riga.size(), nuova);
    e.cambia_servizio(versione++, t);
    e.raccogli();
  }
  json ultima;
  for (int attese = 0; attese < 150; ++attese) {
    flusso += leggi_flusso(fd, 100);
    e.raccogli();
    ultima = stato_pagina(i);
    if (ultima.is_object() && ultima["immagine"]["rallentamenti"][0]["velocita"] == 35) break;
  }
  ASSERT_TRUE(ultima.is_object());
  EXPECT_EQ(ultima["immagine"]["rallentamenti"][0]["velocita"], 35);
  flusso += leggi_flusso(fd, 100);
  const std::vector<int> numeri = costruzioni(flusso);
  ASSERT_FALSE(numeri.empty());
  EXPECT_TRUE(std::adjacent_find(numeri.begin(), numeri.end(), std::greater_equal<int>()) == numeri.end()) << flusso;

  // A change, then shutdown and exit at once: the build in flight is left, and the server ends with 0.
  e.cambia_servizio(versione++, servizio);
  e.richiesta(3, "shutdown", nullptr);
  e.notifica("exit", nullptr);
  EXPECT_EQ(e.fine(), 0);
  close(fd);
}

}  // namespace

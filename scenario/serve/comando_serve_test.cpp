// `scenario serve` as the author runs it: the real executable on the
// loopback, its routes, its token and Host checks, its limits against
// hostile and slow clients, its stop, and how it follows the sources through
// saves, breakage, renames, deletion and in-place writes.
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

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/file_nuovo.h"
#include "test_support/sorgenti_prova.h"
#include "test_support/cartella_prova.h"
#include "test_support/esegui_prova.h"

extern char** environ;

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

void scrivi(const fs::path& p, const std::string& testo) {
  FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(testo.data(), 1, testo.size(), f);
  std::fclose(f);
}

// A running `scenario serve` on the two sources of the fixture, in a folder
// of their own, with a client on its address; stopped with SIGINT at the end.
struct server_prova {
  cartella_prova cartella;
  fs::path sorgenti = cartella.percorso / "sorgenti";
  fs::path linea = sorgenti / "linea.txt";
  fs::path servizio = sorgenti / "servizio-.txt";
  fs::path errori = cartella.percorso / "errori.txt";
  pid_t pid = -1;
  int porta = 0;
  std::string gettone;
  std::string prima_riga;

  server_prova(const std::string& testo_linea = linea_prova_build,
               const std::string& testo_servizio = servizio_prova_build, const std::vector<std::string>& opzioni = {},
               char* const* ambiente = environ) {
    fs::create_directory(sorgenti);
    scrivi(linea, testo_linea);
    scrivi(servizio, testo_servizio);
    std::vector<std::string> argomenti = {linea.string(), servizio.string()};
    argomenti.insert(argomenti.end(), opzioni.begin(), opzioni.end());
    avvia(argomenti, ambiente);
  }
  // The sources `file` (name and text) in the folder, and `scenario serve`
  // with `argomenti`, each a name of `file` made a path or an option as it is.
  server_prova(const std::vector<std::pair<std::string, std::string>>& file,
               const std::vector<std::string>& argomenti) {
    fs::create_directory(sorgenti);
    std::vector<std::string> a;
    for (const auto& [nome, testo] : file) scrivi(sorgenti / nome, testo);
    for (const std::string& x : argomenti) a.push_back(x.rfind("-", 0) == 0 ? x : (sorgenti / x).string());
    avvia(a, environ);
  }
  void avvia(const std::vector<std::string>& dopo_serve, char* const* ambiente) {
    int tubo[2];
    EXPECT_EQ(pipe(tubo), 0);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_adddup2(&azioni, tubo[1], 1);
    posix_spawn_file_actions_addclose(&azioni, tubo[0]);
    posix_spawn_file_actions_addopen(&azioni, 2, errori.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<const char*> argomenti = {ESEGUIBILE_SCENARIO, "serve"};
    for (const std::string& o : dopo_serve) argomenti.push_back(o.c_str());
    argomenti.push_back(nullptr);
    EXPECT_EQ(
        posix_spawn(&pid, ESEGUIBILE_SCENARIO, &azioni, nullptr, const_cast<char* const*>(argomenti.data()), ambiente),
        0);
    posix_spawn_file_actions_destroy(&azioni);
    close(tubo[1]);
    // The first line, read byte by byte so nothing after it is taken.
    pollfd p{tubo[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 30000) > 0 && read(tubo[0], &c, 1) == 1 && c != '\n') prima_riga += c;
    close(tubo[0]);
    const std::string inizio = "http://127.0.0.1:";
    if (prima_riga.rfind(inizio, 0) != 0) return;
    porta = std::atoi(prima_riga.c_str() + inizio.size());
    const size_t barra = prima_riga.find('/', inizio.size());
    if (barra != std::string::npos && prima_riga.back() == '/')
      gettone = prima_riga.substr(barra + 1, prima_riga.size() - barra - 2);
  }
  ~server_prova() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Ends the server with `segnale`; its exit status, or -1 when it did not end within `limite`.
  int ferma(int segnale = SIGINT, std::chrono::milliseconds limite = 15s) {
    kill(pid, segnale);
    const auto fine = std::chrono::steady_clock::now() + limite;
    do {
      int stato = 0;
      if (waitpid(pid, &stato, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
      }
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < fine);
    return -1;
  }

  // A path of the server: under the run's token.
  std::string via(const std::string& percorso) const { return "/" + gettone + percorso; }

  // A Host header the server accepts.
  std::string host() const { return "127.0.0.1:" + std::to_string(porta); }

  httplib::Client cliente() const {
    httplib::Client c("127.0.0.1", porta);
    c.set_read_timeout(10, 0);
    return c;
  }

  json stato() const {
    auto r = cliente().Get(via("/stato.json"));
    if (!r || r->status != 200) return json();
    return json::parse(r->body);
  }

  // The state once `condizione` holds for it (null after 15 s).
  json attendi(const std::function<bool(const json&)>& condizione) const {
    for (int i = 0; i < 300; ++i) {
      json s = stato();
      if (s.is_object() && condizione(s)) return s;
      std::this_thread::sleep_for(50ms);
    }
    return json();
  }

  // The state once build `n` has been published (null after 15 s).
  json attendi_costruzione(int n) const {
    for (int i = 0; i < 300; ++i) {
      json s = stato();
      if (s.is_object() && s["costruzione"]["numero"].get<int>() >= n) return s;
      std::this_thread::sleep_for(50ms);
    }
    return json();
  }
};

// A bare connection to the server, for what no HTTP client sends.
struct presa_prova {
  int fd = -1;
  explicit presa_prova(int porta) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A server that stops reading without closing fails the test, not hangs it.
    const timeval dieci{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &dieci, sizeof dieci);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~presa_prova() {
    if (fd >= 0) close(fd);
  }
  presa_prova(const presa_prova&) = delete;
  presa_prova& operator=(const presa_prova&) = delete;

  // False once the server no longer takes what is sent.
  bool invia(std::string_view t) const {
    while (!t.empty()) {
      const ssize_t n = send(fd, t.data(), t.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      t.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // What arrives until the server closes, or `limite` passes, or `basta` bytes came.
  std::string ricevi(std::chrono::milliseconds limite = 5s, size_t basta = SIZE_MAX) const {
    std::string r;
    const auto fine = std::chrono::steady_clock::now() + limite;
    char b[65536];
    while (r.size() < basta) {
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (resta.count() <= 0 || poll(&p, 1, static_cast<int>(resta.count())) <= 0) break;
      const ssize_t n = recv(fd, b, sizeof b, 0);
      if (n <= 0) break;
      r.append(b, static_cast<size_t>(n));
    }
    return r;
  }
  // True when the server closed it (or reset it) within `limite`.
  bool chiusa_entro(std::chrono::milliseconds limite) const {
    const auto fine = std::chrono::steady_clock::now() + limite;
    char b[4096];
    for (;;) {
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (resta.count() <= 0 || poll(&p, 1, static_cast<int>(resta.count())) <= 0) return false;
      if (recv(fd, b, sizeof b, 0) <= 0) return true;
    }
  }
};

// The status of an answer's first line, 0 for none.
int stato_http(const std::string& risposta) {
  return risposta.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(risposta.c_str() + 9) : 0;
}

// The status of one raw request, read to its end.
int stato_di(int porta, const std::string& richiesta) {
  presa_prova c(porta);
  c.invia(richiesta);
  return stato_http(c.ricevi());
}

// The highest resident memory the process has had, in kB (VmHWM).
long memoria_massima(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string riga;
  while (std::getline(f, riga))
    if (riga.rfind("VmHWM:", 0) == 0) return std::atol(riga.c_str() + 6);
  return -1;
}

std::vector<std::string> nomi_stazioni(const json& s) {
  std::vector<std::string> n;
  for (const json& e : s["immagine"]["stazioni"]) n.push_back(e["nome"]);
  return n;
}

TEST(ComandoServe, PrimaRigaIndirizzoERotteFisse) {
  server_prova s;
  ASSERT_GT(s.porta, 0) << s.prima_riga;
  EXPECT_EQ(s.prima_riga, "http://127.0.0.1:" + std::to_string(s.porta) + "/" + s.gettone + "/");
  struct caso {
    const char* percorso;
    int stato;
    const char* tipo;
  };
  const caso casi[] = {
      {"/", 200, "text/html"},
      {"/pagina.css", 200, "text/css"},
      {"/pagina.js", 200, "text/javascript"},
      {"/icona.svg", 200, "image/svg+xml"},
      {"/favicon.ico", 404, "text/plain"},
      {"/stato.json", 200, "application/json"},
      {"/pianta.json?x0=-1e6&y0=-1e6&x1=1e6&y1=1e6&tolleranza=5", 200, "application/json"},
      {"/pianta.json?x0=0&y0=0", 400, "text/plain"},
      {"/pianta.json?x0=a&y0=0&x1=1&y1=1&tolleranza=1", 400, "text/plain"},
      {"/scarica?costruzione=1&file=celle", 200, "application/octet-stream"},
      {"/scarica?costruzione=1&file=scenario", 200, "application/octet-stream"},
      {"/scarica?costruzione=1&file=allineamento", 200, "application/octet-stream"},
      {"/scarica?costruzione=1&file=sorgente", 404, "text/plain"},
      {"/scarica?costruzione=2&file=celle", 410, "text/plain"},
      {"/index.html", 404, "text/plain"},
      {"/paginaXcss", 404, "text/plain"},
      {"/stato.json/", 404, "text/plain"},
      {"/linea.txt", 404, "text/plain"},
      {"/../linea.txt", 404, "text/plain"},
      {"/%2e%2e/linea.txt", 404, "text/plain"},
  };
  httplib::Client c = s.cliente();
  for (const caso& k : casi) {
    auto r = c.Get(s.via(k.percorso));
    ASSERT_TRUE(r) << k.percorso;
    EXPECT_EQ(r->status, k.stato) << k.percorso;
    EXPECT_EQ(r->get_header_value("Content-Type").rfind(k.tipo, 0), 0u)
        << k.percorso << ": " << r->get_header_value("Content-Type");
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos)
        << k.percorso;
  }
  // The track file of a route of 20000 m: cells 0 to 540, 15 bytes each, named as the build names it.
  auto celle = c.Get(s.via("/scarica?costruzione=1&file=celle"));
  EXPECT_EQ(celle->body.size(), 541u * 15);
  EXPECT_EQ(celle->get_header_value("Content-Disposition"), "attachment; filename=\"Corvignasco_Tirlo_2604.dat\"");
  // Nothing but GET: a POST changes nothing and is refused.
  auto post = c.Post(s.via("/stato.json"), "{}", "application/json");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  // The page's assets reference only the server's own paths.
  auto pagina = c.Get(s.via("/"));
  // Relative, so that they carry the token.
  EXPECT_NE(pagina->body.find("src=\"pagina.js\""), std::string::npos);
  EXPECT_EQ(pagina->body.find("http"), std::string::npos);
  EXPECT_EQ(pagina->body.find("<style"), std::string::npos);
  EXPECT_EQ(s.ferma(), 0);
  // It wrote nothing beside the sources.
  size_t file = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(s.sorgenti)) ++file;
  EXPECT_EQ(file, 2u);
}

TEST(ComandoServe, SoloHostDelLoopbackConLaSuaPorta) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  const std::string p = std::to_string(s.porta);
  const std::pair<std::string, int> casi[] = {
      {"127.0.0.1:" + p, 200},  {"localhost:" + p, 200},
      {"[::1]:" + p, 200},      {"127.0.0.1", 403},
      {"localhost", 403},       {"127.0.0.1:1", 403},
      {"esempio.it:" + p, 403}, {"localhost.esempio.it:" + p, 403},
      {"127.0.0.2:" + p, 403},  {"", 403},
  };
  for (const auto& [host, atteso] : casi) {
    auto r = s.cliente().Get(s.via("/stato.json"), {{"Host", host}});
    ASSERT_TRUE(r) << host;
    EXPECT_EQ(r->status, atteso) << "Host: " << host;
    if (atteso == 403) {
      EXPECT_EQ(r->body.find("CORVIGNASCO"), std::string::npos);
    }
  }
  // The ::1 listener, where the machine has one, answers on the same port.
  httplib::Client v6("::1", s.porta);
  v6.set_connection_timeout(2, 0);
  if (auto r = v6.Get(s.via("/stato.json"), {{"Host", "[::1]:" + p}})) {
    EXPECT_EQ(r->status, 200);
  }
}

TEST(ComandoServe, UnEventoPerSalvataggioELoStatoNuovo) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  std::atomic<int> ultimo{0};
  std::string ricevuti;
  std::mutex m;
  httplib::Client flusso = s.cliente();
  std::thread t([&] {
    flusso.Get(s.via("/eventi"), [&](const char* dati, size_t n) {
      const std::lock_guard<std::mutex> l(m);
      ricevuti.append(dati, n);
      for (size_t i = ricevuti.find("data: "); i != std::string::npos; i = ricevuti.find("data: ", i + 1))
        ultimo = std::atoi(ricevuti.c_str() + i + 6);
      return true;
    });
  });
  for (int i = 0; i < 200 && ultimo < 1; ++i) std::this_thread::sleep_for(25ms);
  ASSERT_EQ(ultimo, 1) << "nessun evento all'apertura";

  std::string rinominata = servizio_prova_build;
  rinominata.replace(rinominata.find("ROSDINA"), 7, "ROSDINELLA");
  scrivi(s.servizio, rinominata);
  for (int i = 0; i < 400 && ultimo < 2; ++i) std::this_thread::sleep_for(25ms);
  EXPECT_EQ(ultimo, 2) << "il salvataggio non ha dato un evento";
  // One save, one build: no second event follows.
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(ultimo, 2);
  // An editor's save is a burst of events: a new file written, renamed over
  // the source, its mode set. One build for all of them.
  const fs::path temporaneo = s.sorgenti / "servizio-.txt~";
  scrivi(temporaneo, rinominata);
  fs::rename(temporaneo, s.servizio);
  fs::permissions(s.servizio, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  scrivi(s.servizio, rinominata);
  for (int i = 0; i < 400 && ultimo < 3; ++i) std::this_thread::sleep_for(25ms);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(ultimo, 3) << "una raffica di eventi deve dare una sola costruzione";
  const json stato = s.stato();
  EXPECT_EQ(stato["costruzione"]["numero"], 3);
  EXPECT_EQ(nomi_stazioni(stato), (std::vector<std::string>{"CORVIGNASCO", "ROSDINELLA"}));
  // Ctrl-C ends the open stream and the server with status 0.
  EXPECT_EQ(s.ferma(), 0);
  t.join();
  const std::lock_guard<std::mutex> l(m);
  EXPECT_NE(ricevuti.find("event: costruzione\ndata: 2\n\n"), std::string::npos) << ricevuti;
}

// A broken source and then a good one again: what each build shows, and
// which picture stays.
TEST(ComandoServe, SorgenteRottaEPoiBuona) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  std::string campo_rotto = servizio_prova_build;
  campo_rotto.replace(campo_rotto.find("13900"), 5, "139x0");
  // A signal at position 0 takes cell 1, which the fatal check keeps free.
  std::string fatale = servizio_prova_build;
  fatale.replace(fatale.find("[codici]"), 8, "segnale,    0,   1, 4, 0,  0, 0,    0,  0,0,0, 0\r\n[codici]");
  struct passo {
    const char* cosa;
    std::string linea, servizio;
    const char* esito;
    bool diagnostiche;
    bool superata;  // the picture shown is that of an earlier build
  };
  const passo passi[] = {
      {"un campo rotto: la costruzione arriva alla fine con un codice", linea_prova_build, campo_rotto, "codice", true,
       false},
      {"una linea senza celle: resta l'immagine di prima, superata", "[generale]\r\n", servizio_prova_build, "guasto",
       true, true},
      {"un controllo fatale: resta l'immagine, superata", linea_prova_build, fatale, "fatale", true, true},
      {"di nuovo buona", linea_prova_build, servizio_prova_build, "riuscita", false, false},
  };
  int numero = 1;
  for (const passo& p : passi) {
    scrivi(s.linea, p.linea);
    scrivi(s.servizio, p.servizio);
    // Two files saved one after the other may give one build or two.
    json stato;
    for (int i = 0; i < 100; ++i) {
      stato = s.attendi_costruzione(numero + 1);
      ASSERT_TRUE(stato.is_object()) << p.cosa;
      std::this_thread::sleep_for(100ms);
      if (s.stato()["costruzione"]["numero"] == stato["costruzione"]["numero"]) break;
    }
    stato = s.stato();
    numero = stato["costruzione"]["numero"];
    EXPECT_EQ(stato["costruzione"]["esito"], p.esito) << p.cosa;
    EXPECT_EQ(!stato["costruzione"]["diagnostiche"].empty(), p.diagnostiche) << p.cosa;
    ASSERT_TRUE(stato["immagine"].is_object()) << p.cosa;
    EXPECT_EQ(stato["immagine"]["superata"], p.superata) << p.cosa;
    if (!p.superata) {
      EXPECT_EQ(stato["immagine"]["numero"], numero) << p.cosa;
    }
  }
  auto c = s.cliente();
  // A download names its build: the kept picture is the only one served.
  EXPECT_EQ(c.Get(s.via("/scarica?costruzione=" + std::to_string(numero) + "&file=celle"))->status, 200);
  EXPECT_EQ(c.Get(s.via("/scarica?costruzione=1&file=celle"))->status, 410);
}

TEST(ComandoServe, DiagnosticaConIlPostoDelCampo) {
  std::string rotto = servizio_prova_build;
  rotto.replace(rotto.find("13900"), 5, "139x0");
  server_prova s(linea_prova_build, rotto);
  ASSERT_GT(s.porta, 0);
  const json stato = s.stato();
  ASSERT_FALSE(stato["costruzione"]["diagnostiche"].empty());
  const json& d = stato["costruzione"]["diagnostiche"][0];
  EXPECT_EQ(d["gravita"], "errore");
  EXPECT_EQ(d["file"], s.servizio.string());
  EXPECT_EQ(d["riga"], 13);
  EXPECT_NE(d["testo_riga"].get<std::string>().find("139x0"), std::string::npos);
}

TEST(ComandoServe, SorgenteSostituitaConUnaRinomina) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  for (const char* nome : {"ROSDINELLA", "ROSDINONE"}) {
    std::string nuovo = servizio_prova_build;
    nuovo.replace(nuovo.find("ROSDINA"), 7, nome);
    // As an editor saves: a new file beside the source, renamed over it.
    const fs::path temporaneo = s.sorgenti / ".servizio-.txt.swp";
    scrivi(temporaneo, nuovo);
    const int prima = s.stato()["costruzione"]["numero"];
    fs::rename(temporaneo, s.servizio);
    const json stato = s.attendi_costruzione(prima + 1);
    ASSERT_TRUE(stato.is_object()) << nome;
    EXPECT_EQ(nomi_stazioni(stato), (std::vector<std::string>{"CORVIGNASCO", nome}));
  }
}

TEST(ComandoServe, SorgenteCancellataUnaDiagnosticaEIlServerContinua) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  fs::remove(s.servizio);
  json stato = s.attendi_costruzione(2);
  ASSERT_TRUE(stato.is_object());
  EXPECT_EQ(stato["costruzione"]["esito"], "guasto");
  ASSERT_EQ(stato["costruzione"]["diagnostiche"].size(), 1u);
  EXPECT_NE(stato["costruzione"]["diagnostiche"][0]["messaggio"].get<std::string>().find("servizio-.txt"),
            std::string::npos);
  EXPECT_EQ(stato["immagine"]["superata"], true);
  EXPECT_EQ(s.cliente().Get(s.via("/"))->status, 200);
  // Back again: followed by the watch on the folder.
  scrivi(s.servizio, servizio_prova_build);
  stato = s.attendi_costruzione(3);
  ASSERT_TRUE(stato.is_object());
  EXPECT_EQ(stato["costruzione"]["esito"], "riuscita");
  EXPECT_EQ(stato["immagine"]["superata"], false);
  EXPECT_EQ(s.ferma(), 0);
}

// --open hands the desktop's opener, here one that notes what it got, a
// private file that sends the browser on: the token never goes among the
// process's arguments, which every local user can read.
TEST(ComandoServe, OpenApreUnFileDiRinvioPrivato) {
  cartella_prova programmi;
  const fs::path annotato = programmi.percorso / "aperto.txt";
  const fs::path copia = programmi.percorso / "rinvio.html";
  const fs::path privata = programmi.percorso / "esecuzione";
  fs::create_directory(privata);
  fs::permissions(privata, fs::perms::owner_all);
  scrivi(programmi.percorso / "xdg-open", "#!/bin/sh\nf=${1#file://}\ncp \"$f\" '" + copia.string() +
                                              "'\nstat -c '%a %u' \"$f\" \"$(dirname \"$f\")\" > '" +
                                              annotato.string() + ".modi'\nprintf '%s' \"$1\" > '" + annotato.string() +
                                              "'\n");
  fs::permissions(programmi.percorso / "xdg-open", fs::perms::owner_all);
  std::vector<std::string> variabili = {"PATH=" + programmi.percorso.string() + ":/usr/bin:/bin",
                                        "XDG_RUNTIME_DIR=" + privata.string()};
  for (char** v = environ; *v; ++v)
    if (std::string(*v).rfind("PATH=", 0) != 0 && std::string(*v).rfind("XDG_RUNTIME_DIR=", 0) != 0)
      variabili.push_back(*v);
  std::vector<char*> ambiente;
  for (std::string& v : variabili) ambiente.push_back(v.data());
  ambiente.push_back(nullptr);
  server_prova s(linea_prova_build, servizio_prova_build, {"--open"}, ambiente.data());
  ASSERT_GT(s.porta, 0);
  ASSERT_EQ(s.gettone.size(), 32u);
  for (int i = 0; i < 200 && !fs::exists(annotato); ++i) std::this_thread::sleep_for(25ms);
  std::this_thread::sleep_for(100ms);
  const std::string argomento = leggi_file(annotato);
  EXPECT_EQ(argomento.find(s.gettone), std::string::npos) << argomento;
  ASSERT_EQ(argomento.rfind("file://" + privata.string() + "/", 0), 0u) << argomento;
  const fs::path rinvio = argomento.substr(7);
  const std::string uid = std::to_string(geteuid());
  EXPECT_EQ(leggi_file(annotato.string() + ".modi"), "600 " + uid + "\n700 " + uid + "\n");
  EXPECT_NE(leggi_file(copia).find("url=" + s.prima_riga + "\""), std::string::npos) << leggi_file(copia);
  EXPECT_EQ(s.ferma(), 0);
  // Gone with the server, and its folder with it.
  EXPECT_FALSE(fs::exists(rinvio.parent_path()));
}

TEST(ComandoServe, CartellaCheNonEsisteStato2) {
  cartella_prova c;
  const std::string comando = std::string(ESEGUIBILE_SCENARIO) + " serve " + (c.percorso / "manca/l.txt").string() +
                              " " + (c.percorso / "manca/s.txt").string() + " >/dev/null 2>&1";
  const int r = std::system(comando.c_str());
  EXPECT_TRUE(WIFEXITED(r));
  EXPECT_EQ(WEXITSTATUS(r), 2);
}

// Every path is under the run's token, drawn anew at each start: without it,
// or with another, 404 and nothing of the route.
TEST(ComandoServe, OgniPercorsoVuoleIlGettone) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  const std::string& g = s.gettone;
  ASSERT_EQ(g.size(), 32u) << s.prima_riga;
  EXPECT_EQ(g.find_first_not_of("0123456789abcdef"), std::string::npos) << g;
  std::string altro = g;
  altro.back() = altro.back() == '0' ? '1' : '0';
  std::vector<std::pair<std::string, int>> casi = {
      {"/", 404},
      {"/stato.json", 404},
      {"/eventi", 404},
      {"/pagina.js", 404},
      {"/" + altro + "/stato.json", 404},
      {"/" + g.substr(0, 31) + "/stato.json", 404},
      {"/" + g + "0/stato.json", 404},
      {"//" + g + "/stato.json", 404},
      {"/stato.json/" + g, 404},
      {"/" + g + "/stato.json", 200},
      {"/" + g + "/", 200},
      {"/" + g, 301},
      {"/" + g + "?x=1", 301},
  };
  std::string maiuscolo = g;
  for (char& c : maiuscolo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (maiuscolo != g) casi.push_back({"/" + maiuscolo + "/stato.json", 404});
  httplib::Client c = s.cliente();
  for (const auto& [percorso, atteso] : casi) {
    auto r = c.Get(percorso);
    ASSERT_TRUE(r) << percorso;
    EXPECT_EQ(r->status, atteso) << percorso;
    if (atteso == 404) {
      EXPECT_EQ(r->body.find("CORVIGNASCO"), std::string::npos) << percorso;
    }
    if (atteso == 301) {
      EXPECT_EQ(r->get_header_value("Location"), "/" + g + "/") << percorso;
    }
  }
  server_prova altra;
  ASSERT_GT(altra.porta, 0);
  EXPECT_NE(altra.gettone, g);
}

// What a head must be, checked before anything is done with it: within its
// limits (414, 431, 413), in the syntax the preview takes (400, 501, 505);
// a head of hundreds of megabytes costs the server no memory.
TEST(ComandoServe, RichiesteOltreILimiteRifiutate) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  const std::string riga = "GET " + s.via("/stato.json") + " HTTP/1.1\r\n";
  const std::string host = "Host: " + s.host() + "\r\n";
  std::string molte, grandi;
  for (int i = 0; i < 101; ++i) molte += "X-" + std::to_string(i) + ": 1\r\n";
  for (int i = 0; i < 40; ++i) grandi += "X-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
  struct caso {
    const char* cosa;
    std::string richiesta;
    int stato;
  };
  const caso casi[] = {
      {"una riga di 5000 byte",
       "GET " + s.via("/stato.json?") + std::string(5000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
      {"un'intestazione di 9000 byte", riga + host + "X-Lunga: " + std::string(9000, 'a') + "\r\n\r\n", 431},
      {"40 kB di intestazioni", riga + host + grandi + "\r\n", 431},
      {"101 intestazioni", riga + host + molte + "\r\n", 431},
      {"un corpo di 5000 byte", riga + host + "Content-Length: 5000\r\n\r\n", 413},
      {"un corpo a pezzi", riga + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
      {"HTTP/2.0", "GET " + s.via("/") + " HTTP/2.0\r\n" + host + "\r\n", 505},
      {"un indirizzo intero", "GET http://" + s.host() + s.via("/") + " HTTP/1.1\r\n" + host + "\r\n", 400},
      {"un'intestazione ripiegata", riga + host + "X-A: 1\r\n 2\r\n\r\n", 400},
      {"uno spazio prima dei due punti", riga + "Host : " + s.host() + "\r\n\r\n", 400},
      {"un byte di controllo",
       riga + host +
           "X-A: a\x01"
           "b\r\n\r\n",
       400},
      {"due Content-Length", riga + host + "Content-Length: 1\r\nContent-Length: 1\r\n\r\nab", 400},
      {"un corpo piccolo, letto e ignorato", riga + host + "Content-Length: 5\r\nConnection: close\r\n\r\nabcde", 200},
      {"righe chiuse dal solo LF",
       "GET " + s.via("/stato.json") + " HTTP/1.1\nHost: " + s.host() + "\nConnection: close\n\n", 200},
  };
  for (const caso& k : casi) EXPECT_EQ(stato_di(s.porta, k.richiesta), k.stato) << k.cosa;

  // A request line of 300 MB without a line end, then 500 MB of headers: the
  // server stops taking them after its limits and its peak memory stays.
  const long prima = memoria_massima(s.pid);
  std::string linee;
  while (linee.size() < (size_t{1} << 20)) linee += "X-Riempitivo: " + std::string(100, 'a') + "\r\n";
  const struct {
    std::string inizio, blocco;
    size_t quanto;
    int stato;
  } enormi[] = {{"GET /", std::string(size_t{1} << 20, 'a'), size_t{300} << 20, 414},
                {riga + host, linee, size_t{500} << 20, 431}};
  for (const auto& e : enormi) {
    presa_prova c(s.porta);
    size_t inviati = 0;
    c.invia(e.inizio);
    while (inviati < e.quanto && c.invia(e.blocco)) inviati += e.blocco.size();
    EXPECT_LT(inviati, e.quanto) << "il server ha preso tutto";
    const int stato = stato_http(c.ricevi(2s));
    EXPECT_TRUE(stato == 0 || stato == e.stato) << stato;  // read, or lost to the reset of what it did not read
  }
  const long dopo = memoria_massima(s.pid);
  EXPECT_LT(dopo - prima, 16 * 1024) << prima << " kB, poi " << dopo << " kB";
  auto r = s.cliente().Get(s.via("/stato.json"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

// Clients that send a byte every few seconds, and event streams, hold no
// worker: the author's requests are answered at once while they last, the
// streams beyond the cap are refused, a build still reaches the open ones,
// and the slow clients are cut off at the deadline of a request.
TEST(ComandoServe, ClientiLentiNonFermanoLAnteprima) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  const std::string flusso = "GET " + s.via("/eventi") + " HTTP/1.1\r\nHost: " + s.host() + "\r\n\r\n";
  std::vector<std::unique_ptr<presa_prova>> flussi;
  for (int i = 0; i < 16; ++i) {
    flussi.push_back(std::make_unique<presa_prova>(s.porta));
    flussi.back()->invia(flusso);
    EXPECT_EQ(stato_http(flussi.back()->ricevi(5s, 12)), 200) << "flusso " << i;
  }
  EXPECT_EQ(stato_di(s.porta, flusso), 503) << "un flusso oltre il massimo";

  const auto aperti = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<presa_prova>> lenti;
  for (int i = 0; i < 100; ++i) {
    lenti.push_back(std::make_unique<presa_prova>(s.porta));
    lenti.back()->invia("GET " + s.via("/stato.json") + " HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Lento: ");
  }
  std::atomic<bool> basta{false};
  std::thread gocce([&] {
    while (!basta) {
      for (const auto& l : lenti) l->invia("a");
      std::this_thread::sleep_for(500ms);
    }
  });
  for (int i = 0; i < 10; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto r = s.cliente().Get(s.via("/stato.json"));
    ASSERT_TRUE(r) << "richiesta " << i;
    EXPECT_EQ(r->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s) << "richiesta " << i;
    std::this_thread::sleep_for(100ms);
  }
  std::string nuovo = servizio_prova_build;
  nuovo.replace(nuovo.find("ROSDINA"), 7, "ROSDINELLA");
  scrivi(s.servizio, nuovo);
  std::string ricevuti;
  for (int i = 0; i < 100 && ricevuti.find("data: 2\n") == std::string::npos; ++i) ricevuti += flussi[0]->ricevi(100ms);
  EXPECT_NE(ricevuti.find("event: costruzione\ndata: 2\n\n"), std::string::npos) << ricevuti;

  // Each slow client is gone 5 s after it opened, and a second later for one that does not close after its 408.
  basta = true;
  gocce.join();
  const auto limite = aperti + 8s;
  size_t aperte = 0;
  for (const auto& l : lenti) {
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (!l->chiusa_entro(std::max(resta, std::chrono::milliseconds(1)))) ++aperte;
  }
  EXPECT_EQ(aperte, 0u);
  EXPECT_EQ(s.cliente().Get(s.via("/stato.json"))->status, 200);
}

// Ctrl-C and SIGTERM end the server within a second, with status 0, while a
// client keeps sending, another holds an event stream it never reads and a
// third waits in the middle of its request.
TEST(ComandoServe, FermatoEntroUnSecondoQualunqueCosaFacciaUnCliente) {
  for (const int segnale : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(segnale == SIGINT ? "SIGINT" : "SIGTERM");
    server_prova s;
    ASSERT_GT(s.porta, 0);
    presa_prova flusso(s.porta), a_meta(s.porta);
    flusso.invia("GET " + s.via("/eventi") + " HTTP/1.1\r\nHost: " + s.host() + "\r\n\r\n");
    a_meta.invia("GET " + s.via("/") + " HTTP/1.1\r\n");
    std::atomic<bool> basta{false};
    std::thread goccia([&] {
      presa_prova c(s.porta);
      c.invia("GET " + s.via("/") + " HTTP/1.1\r\nX-Lento: ");
      while (!basta && c.invia("a")) std::this_thread::sleep_for(20ms);
    });
    std::this_thread::sleep_for(300ms);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.ferma(segnale, 1s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    basta = true;
    goccia.join();
  }
}

// The sources' folder removed, or moved away, and then back: its watch is
// set again and the page follows the sources as before.
TEST(ComandoServe, CartellaRimossaEPoiDiNuovo) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  int numero = 1;
  for (const char* nome : {"ROSDINELLA", "ROSDINONE"}) {
    const bool spostata = std::string(nome) == "ROSDINONE";
    SCOPED_TRACE(spostata ? "spostata" : "rimossa");
    const fs::path altrove = s.cartella.percorso / "altrove";
    if (spostata)
      fs::rename(s.sorgenti, altrove);
    else
      fs::remove_all(s.sorgenti);
    json stato = s.attendi([&](const json& j) { return j["costruzione"]["numero"].get<int>() > numero; });
    ASSERT_TRUE(stato.is_object());
    EXPECT_EQ(stato["costruzione"]["esito"], "guasto");
    std::this_thread::sleep_for(500ms);  // missing for a while
    if (spostata) {
      fs::rename(altrove, s.sorgenti);
    } else {
      fs::create_directory(s.sorgenti);
      scrivi(s.linea, linea_prova_build);
      scrivi(s.servizio, servizio_prova_build);
    }
    stato = s.attendi([](const json& j) { return j["costruzione"]["esito"] == "riuscita"; });
    ASSERT_TRUE(stato.is_object()) << "le sorgenti tornate non sono seguite";
    // And a save after it is followed too.
    std::string nuovo = servizio_prova_build;
    nuovo.replace(nuovo.find("ROSDINA"), 7, nome);
    scrivi(s.servizio, nuovo);
    stato = s.attendi([&](const json& j) {
      return j["immagine"].is_object() && nomi_stazioni(j) == std::vector<std::string>{"CORVIGNASCO", nome};
    });
    ASSERT_TRUE(stato.is_object()) << "il salvataggio dopo il ritorno non è seguito";
    numero = stato["costruzione"]["numero"];
  }
}

// An editor that rewrites a source in place 100 times a second, each time in
// two writes a moment apart: no build ever takes the file half written.
TEST(ComandoServe, RiscritturaSulPostoCentoVolteAlSecondo) {
  server_prova s;
  ASSERT_GT(s.porta, 0);
  const std::string& t = servizio_prova_build;
  const auto fine = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < fine) {
    const int fd = open(s.servizio.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, t.data(), t.size() / 2), static_cast<ssize_t>(t.size() / 2));
    std::this_thread::sleep_for(4ms);
    const size_t resto = t.size() - t.size() / 2;
    ASSERT_EQ(write(fd, t.data() + t.size() / 2, resto), static_cast<ssize_t>(resto));
    close(fd);
    std::this_thread::sleep_for(6ms);
  }
  // The build after the last write: waited for, up to 10 s, so that a loaded
  // machine does not stop the server before it.
  const auto costruzioni_scritte = [&s] {
    const std::string e = leggi_file(s.errori);
    size_t n = 0;
    for (size_t p = e.find("costruzione n. "); p != std::string::npos; p = e.find("costruzione n. ", p + 1)) ++n;
    return n;
  };
  for (int volta = 0; volta < 100 && costruzioni_scritte() < 2; ++volta) std::this_thread::sleep_for(100ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(s.ferma(), 0);
  std::istringstream righe(leggi_file(s.errori));
  int costruzioni = 0;
  for (std::string r; std::getline(righe, r);) {
    if (r.find("costruzione n. ") == std::string::npos) continue;
    ++costruzioni;
    EXPECT_NE(r.find(": riuscita"), std::string::npos) << r;
  }
  EXPECT_GE(costruzioni, 2);
}

}  // namespace

// Several services over one line: each train's state, plan and files under
// ?treno=, the first train's without it; a train stopped by a fatal check
// is failed among the others and gets its picture once mended; a train
// broken later keeps its last picture, out of date, while the others go on.
TEST(ComandoServe, PiuServiziOgniTrenoLaSuaCostruzione) {
  const std::string fatale =
      cambia(servizio_prova_build, "[codici]\n", "segnale,    0,   1, 4, 0,  0, 0,    0,  0,0,0, 0\n[codici]\n");
  server_prova s({{"Prova_linea.txt", linea_prova_build},
                  {"Prova_10-.txt", servizio_prova_build},
                  {"Prova_20-.txt", cambia(servizio_prova_build, "ROSDINA\n", "ROSDELLA\n")},
                  {"Prova_30-.txt", fatale}},
                 {"Prova_linea.txt", "Prova_10-.txt", "Prova_20-.txt", "Prova_30-.txt"});
  ASSERT_GT(s.porta, 0) << s.prima_riga;
  const json primo = s.attendi_costruzione(1);
  ASSERT_TRUE(primo.is_object());
  EXPECT_EQ(primo["treno"], "10");
  ASSERT_EQ(primo["treni"].size(), 3u);
  const char* esiti[] = {"riuscita", "riuscita", "fatale"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(primo["treni"][i]["treno"], std::to_string(10 * (i + 1)));
    EXPECT_EQ(primo["treni"][i]["esito"], esiti[i]);
    EXPECT_EQ(primo["treni"][i]["corsa"].is_array(), i < 2) << i;
  }
  const auto stato_di_treno = [&](const std::string& treno) {
    auto r = s.cliente().Get(s.via("/stato.json?treno=" + treno));
    return r && r->status == 200 ? json::parse(r->body) : json();
  };
  const json venti = stato_di_treno("20");
  EXPECT_EQ(venti["treno"], "20");
  EXPECT_EQ(venti["costruzione"]["treno"], "20");
  EXPECT_EQ(nomi_stazioni(venti), (std::vector<std::string>{"CORVIGNASCO", "ROSDELLA"}));
  EXPECT_EQ(nomi_stazioni(primo), (std::vector<std::string>{"CORVIGNASCO", "ROSDINA"}));
  const json trenta = stato_di_treno("30");
  EXPECT_EQ(trenta["costruzione"]["esito"], "fatale");
  EXPECT_TRUE(trenta["immagine"].is_null());
  EXPECT_EQ(trenta["treni"], primo["treni"]);
  // Each train's files, named after it; the plan of any train's build; an unknown train is 404.
  httplib::Client c = s.cliente();
  auto f = c.Get(s.via("/scarica?costruzione=1&file=scenario&treno=20"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->status, 200);
  EXPECT_NE(f->get_header_value("Content-Disposition").find("Prova_20.sim"), std::string::npos);
  EXPECT_EQ(c.Get(s.via("/scarica?costruzione=1&file=scenario&treno=30"))->status, 410);
  auto p = c.Get(s.via("/pianta.json?treno=20&x0=-1e9&y0=-1e9&x1=1e9&y1=1e9&tolleranza=5"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->status, 200);
  EXPECT_EQ(json::parse(p->body)["numero"], 1);
  for (const char* via : {"/stato.json?treno=40", "/pianta.json?treno=2&x0=0&y0=0&x1=1&y1=1&tolleranza=1",
                          "/scarica?costruzione=1&file=scenario&treno=1"})
    EXPECT_EQ(c.Get(s.via(via))->status, 404) << via;

  // 30 mended, then 10 broken: 30 gets its picture, 10 keeps its own, out of date.
  scrivi(s.sorgenti / "Prova_30-.txt", servizio_prova_build);
  const json mendato = s.attendi([](const json& x) { return x["treni"][2]["esito"] == "riuscita"; });
  ASSERT_TRUE(mendato.is_object());
  const int numero = mendato["costruzione"]["numero"];
  EXPECT_EQ(stato_di_treno("30")["immagine"]["numero"], numero);
  scrivi(s.sorgenti / "Prova_10-.txt", fatale);
  const json rotto = s.attendi([](const json& x) { return x["treni"][0]["esito"] == "fatale"; });
  ASSERT_TRUE(rotto.is_object());
  EXPECT_EQ(rotto["treni"][0]["superata"], true);
  EXPECT_EQ(rotto["immagine"]["superata"], true);
  EXPECT_LT(rotto["immagine"]["numero"].get<int>(), rotto["costruzione"]["numero"].get<int>());
  EXPECT_EQ(rotto["treni"][1]["superata"], false);
  EXPECT_EQ(rotto["treni"][2]["esito"], "riuscita");
  // 20 deleted: only 20 fails, with its file named; 30 is built as before.
  fs::remove(s.sorgenti / "Prova_20-.txt");
  const json senza = s.attendi([](const json& x) { return x["treni"][1]["esito"] == "guasto"; });
  ASSERT_TRUE(senza.is_object());
  EXPECT_EQ(senza["treni"][2]["esito"], "riuscita");
  EXPECT_EQ(senza["treni"][2]["superata"], false);
  const json venti_senza = stato_di_treno("20");
  EXPECT_NE(venti_senza["costruzione"]["diagnostiche"].dump().find("Prova_20-.txt"), std::string::npos);
  EXPECT_EQ(venti_senza["immagine"]["superata"], true);
  EXPECT_EQ(s.ferma(), 0);
  const std::string errori = leggi_file(s.errori);
  EXPECT_NE(errori.find("treno 30: fermata da un controllo fatale"), std::string::npos) << errori;
}

// The command line of several services: --tutti takes every service beside
// the line; the names come from the files, so --route and --train are
// refused, as are names of another form, and --tutti with a service named
// or none beside the line. Refusals stop before the server starts: status 2.
TEST(ComandoServe, RigaDiComandoConPiuServizi) {
  cartella_prova c;
  for (const char* nome : {"Prova_linea.txt", "Altra_linea.txt"}) scrivi(c.percorso / nome, linea_prova_build);
  for (const char* nome : {"Prova_10-.txt", "Prova_20-.txt", "servizio-.txt"})
    scrivi(c.percorso / nome, servizio_prova_build);
  struct caso {
    std::vector<std::string> argomenti;
    const char* nel_messaggio;
  };
  const caso rifiutati[] = {
      {{"Prova_linea.txt", "Prova_10-.txt", "Prova_20-.txt", "--train", "5"}, "--train"},
      {{"Prova_linea.txt", "Prova_10-.txt", "Prova_20-.txt", "--route", "X"}, "--route"},
      {{"Prova_linea.txt", "--tutti", "--train", "5"}, "--train"},
      {{"Prova_linea.txt", "Prova_10-.txt", "servizio-.txt"}, "servizio-.txt"},
      {{"Prova_linea.txt", "Prova_10-.txt", "Prova_10-.txt"}, "due volte"},
      {{"Prova_linea.txt", "Prova_10-.txt", "--tutti"}, "--tutti"},
      {{"Altra_linea.txt", "--tutti"}, "--tutti"},
      {{"Prova_linea.txt"}, "SERVIZIO"},
  };
  for (const caso& k : rifiutati) {
    std::vector<std::string> a = {"serve"};
    a.insert(a.end(), k.argomenti.begin(), k.argomenti.end());
    const risposta_comando r = esegui_scenario(c.percorso, a);
    EXPECT_EQ(r.stato, 2) << a.back();
    EXPECT_NE(r.errori.find(k.nel_messaggio), std::string::npos) << r.errori;
    EXPECT_TRUE(r.uscita.empty()) << r.uscita;
  }
  // --tutti: 10 and 20, in the order of their names, not servizio-.txt.
  server_prova s({{"Prova_linea.txt", linea_prova_build},
                  {"Prova_20-.txt", servizio_prova_build},
                  {"Prova_10-.txt", servizio_prova_build},
                  {"servizio-.txt", servizio_prova_build}},
                 {"Prova_linea.txt", "--tutti"});
  ASSERT_GT(s.porta, 0) << s.prima_riga;
  const json t = s.attendi_costruzione(1);
  ASSERT_TRUE(t.is_object());
  ASSERT_EQ(t["treni"].size(), 2u);
  EXPECT_EQ(t["treni"][0]["treno"], "10");
  EXPECT_EQ(t["treni"][1]["treno"], "20");
  // One service named, or one found: the page of one service, as ever.
  server_prova uno({{"Prova_linea.txt", linea_prova_build}, {"Prova_10-.txt", servizio_prova_build}},
                   {"Prova_linea.txt", "--tutti"});
  ASSERT_GT(uno.porta, 0) << uno.prima_riga;
  const json u = uno.attendi_costruzione(1);
  ASSERT_TRUE(u.is_object());
  EXPECT_FALSE(u.contains("treni"));
  EXPECT_EQ(u["immagine"]["riassunto"]["treno"], "10");
}

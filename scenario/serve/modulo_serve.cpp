// The serve module, scenario_serve.so: the part of `scenario serve` that
// listens and serves, the only one that links cpp-httplib. The `scenario`
// executable opens it with dlopen when the subcommand runs (comando_serve.cpp)
// and calls scenario_serve_esegui; every other symbol it uses (the build in
// memory, the diagnostics, the core with its global state) is the
// executable's own, exported to it.
//
// The two sources (or the line and several services) are built in memory at
// start and again after every save of any; a local web server on the loopback shows the plan, the profiles and
// the diagnostics of the latest build, and tells the page of each new one.
// Its address holds a token drawn from the system's generator at each start,
// so that only who reads the address (the author, on standard output) reaches
// the route. Nothing is written, but for --open's redirect file in a private
// folder, removed at the end.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "core/guasti.h"
#include "core/nomi_file.h"
#include "session/stato_uscita.h"
#include "scenario/serve/anteprima.h"
#include "scenario/serve/ingresso.h"
#include "scenario/serve/opzioni_serve.h"
#include "scenario/serve/server_anteprima.h"
#include "scenario/serve/sorveglianza.h"

extern char** environ;

namespace {

// SIGINT and SIGTERM write one byte here; the build loop watches it.
int tubo_arresto[2] = {-1, -1};

extern "C" void al_segnale_serve(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = write(tubo_arresto[1], &c, 1);
}

void prepara_arresto() {
  if (pipe2(tubo_arresto, O_CLOEXEC | O_NONBLOCK) != 0)
    throw guasto_esecuzione("impossibile creare il tubo di arresto");
  struct sigaction a = {};
  a.sa_handler = al_segnale_serve;
  sigemptyset(&a.sa_mask);
  sigaction(SIGINT, &a, nullptr);
  sigaction(SIGTERM, &a, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool arresto_chiesto() {
  pollfd p{tubo_arresto[0], POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

int fermato() {
  std::cerr << "scenario serve: fermato" << std::endl;
  return stato_uscita::riuscita;
}

// The page that --open hands to the browser in place of the address, whose
// token would be public among a process's arguments: a file of mode 0600 in
// a folder of mode 0700 made for it in the user's runtime folder (or the
// temporary folder), which sends the browser on to the address.
struct file_di_rinvio {
  std::filesystem::path cartella, file;
  file_di_rinvio(const file_di_rinvio&) = delete;
  file_di_rinvio& operator=(const file_di_rinvio&) = delete;
  file_di_rinvio() = default;
  ~file_di_rinvio() {
    std::error_code e;
    if (!file.empty()) std::filesystem::remove(file, e);
    if (!cartella.empty()) std::filesystem::remove(cartella, e);
  }
};

// XDG_RUNTIME_DIR when it is a folder of the user's alone, else the
// system's temporary folder (the folder made in it is the user's alone).
std::filesystem::path base_rinvio() {
  const char* r = std::getenv("XDG_RUNTIME_DIR");
  struct stat s {};
  if (r != nullptr && r[0] == '/' && lstat(r, &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == geteuid() &&
      (s.st_mode & 077) == 0)
    return r;
  std::error_code e;
  const std::filesystem::path t = std::filesystem::temp_directory_path(e);
  if (e) throw guasto_esecuzione("nessuna cartella temporanea per il file di rinvio: " + e.message());
  return t;
}

void scrivi_rinvio(file_di_rinvio& f, const std::string& indirizzo) {
  std::string modello = (base_rinvio() / "scenario_serve_XXXXXX").string();
  if (mkdtemp(modello.data()) == nullptr)
    throw guasto_esecuzione("impossibile creare la cartella del file di rinvio " + modello + ": " +
                            std::strerror(errno));
  f.cartella = modello;
  f.file = f.cartella / "anteprima.html";
  const int fd = open(f.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    throw guasto_esecuzione("impossibile creare il file di rinvio " + f.file.string() + ": " + std::strerror(errno));
  const std::string pagina =
      "<!DOCTYPE html>\n<html lang=\"it\"><head><meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"refresh\" content=\"0;url=" +
      indirizzo + "\">\n<title>scenario serve</title></head>\n<body><p><a href=\"" + indirizzo +
      "\">Apri l'anteprima</a></p></body></html>\n";
  const bool scritto = write(fd, pagina.data(), pagina.size()) == static_cast<ssize_t>(pagina.size());
  if (close(fd) != 0 || !scritto) throw guasto_esecuzione("impossibile scrivere il file di rinvio " + f.file.string());
}

// The desktop's browser on `bersaglio`, left to run on its own.
void apri_browser(const std::string& bersaglio, const std::string& indirizzo) {
  pid_t pid = 0;
  const char* argomenti[] = {"xdg-open", bersaglio.c_str(), nullptr};
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
  const int e = posix_spawnp(&pid, "xdg-open", &azioni, nullptr, const_cast<char* const*>(argomenti), environ);
  posix_spawn_file_actions_destroy(&azioni);
  if (e != 0) {
    std::cerr << "scenario serve: impossibile avviare xdg-open; apri " << indirizzo << " nel browser\n";
    return;
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

// Build `numero` of the sources once they stand still; nullopt while one was
// still being written a second on.
std::optional<esito_anteprima> costruisci_ferma(sorveglianza& sorv, const richiesta_costruzione& r, int numero) {
  testi_sorgenti t;
  try {
    std::optional<std::vector<std::string>> letti = leggi_ferme(sorv, std::chrono::seconds(1));
    if (!letti) return std::nullopt;
    t.linea = std::move((*letti)[0]);
    t.servizio = std::move((*letti)[1]);
  } catch (const std::exception& e) {
    t.guasto = e.what();
  }
  return costruisci_anteprima(r, numero, std::move(t));
}

// The sources of several services once they stand still, built together;
// nullopt while one was still being written a second on.
std::optional<std::vector<esito_anteprima>> costruisci_ferma_treni(sorveglianza& sorv, const richiesta_costruzione& r,
                                                                   int numero) {
  richiesta_costruzione t = r;
  std::optional<std::vector<sorgente_sorvegliata>> letti;
  try {
    letti = leggi_ferme_ciascuna(sorv, std::chrono::seconds(1));
    if (!letti) return std::nullopt;
  } catch (const std::exception& e) {
    return costruisci_anteprima_treni(t, numero, e.what());
  }
  // The line unreadable stops every train; a service unreadable, its own.
  std::optional<std::string> guasto = std::move((*letti)[0].guasto);
  t.testo_linea = std::move((*letti)[0].testo);
  std::vector<std::optional<std::string>> guasti;
  for (size_t i = 0; i < t.treni.size(); ++i) {
    t.treni[i].testo_servizio = std::move((*letti)[i + 1].testo);
    guasti.push_back(std::move((*letti)[i + 1].guasto));
  }
  return costruisci_anteprima_treni(t, numero, std::move(guasto), guasti);
}

// "riuscita", "codice di errore 12 (1 errore)", with "; resta l'ultima
// immagine" when the build made none.
std::string testo_esito(const esito_anteprima& e) {
  const nlohmann::json& c = e.costruzione;
  // Compared as a std::string: json's operator== with a C string, inlined in
  // position-independent code, makes GCC 12 report a false -Warray-bounds.
  const std::string& nome = c["esito"].get_ref<const std::string&>();
  std::string esito = nome == "riuscita" ? "riuscita"
                      : nome == "codice" ? "codice di errore " + std::to_string(c["codice_errore"].get<int>())
                      : nome == "fatale" ? "fermata da un controllo fatale"
                                         : "non eseguita";
  const std::string quante = c["conteggio"].get<std::string>();
  return esito + (quante.empty() ? "" : " (" + quante + ")") + (e.immagine ? "" : "; resta l'ultima immagine");
}

void riferisci(const esito_anteprima& e) {
  std::cerr << "scenario serve: costruzione n. " << e.numero << ": " << testo_esito(e) << std::endl;
}

// One line for the build of every train: "treno 2604: riuscita; treno 2606: ...".
void riferisci_treni(const std::vector<esito_anteprima>& e) {
  std::string righe;
  for (const esito_anteprima& t : e)
    righe += (righe.empty() ? "" : "; ") + ("treno " + t.treno + ": ") + testo_esito(t);
  std::cerr << "scenario serve: costruzione n. " << (e.empty() ? 0 : e.front().numero) << ": " << righe << std::endl;
}

// The request of the build the options name, of one service or of several.
richiesta_costruzione richiesta_di(const opzioni_serve& o) {
  richiesta_costruzione r;
  r.linea = o.linea;
  r.nome_linea = o.nome_linea;
  r.scrivi = false;
  if (o.servizi.empty()) {
    if (const std::string d = difetto_identita(o.nome_linea, o.treno); !d.empty()) throw guasto_esecuzione(d);
    r.servizio = o.servizio;
    r.numero_treno = o.treno;
    return r;
  }
  for (size_t i = 0; i < o.servizi.size() && i < o.treni.size(); ++i) {
    if (const std::string d = difetto_identita(o.nome_linea, o.treni[i]); !d.empty()) throw guasto_esecuzione(d);
    r.treni.push_back({o.servizi[i], std::nullopt, o.treni[i]});
  }
  return r;
}

int esegui_serve(const opzioni_serve& o) {
  try {
    const richiesta_costruzione r = richiesta_di(o);
    if (o.porta < 0 || o.porta > 65535) throw guasto_esecuzione("la porta va da 0 a 65535");
    prepara_arresto();
    sorveglianza sorv;
    std::vector<std::filesystem::path> sorgenti{r.linea};
    if (r.treni.empty()) sorgenti.push_back(r.servizio);
    for (const servizio_treno& t : r.treni) sorgenti.push_back(t.servizio);
    avvia_sorveglianza(sorv, sorgenti);

    pubblicazione p;
    // Build `numero` once the sources stand still, say so and publish it;
    // false while a source was still being written.
    const auto costruisci_e_pubblica = [&](int numero) {
      if (r.treni.empty()) {
        std::optional<esito_anteprima> e = costruisci_ferma(sorv, r, numero);
        if (!e) return false;
        riferisci(*e);
        pubblica(p, *e);
        return true;
      }
      std::optional<std::vector<esito_anteprima>> e = costruisci_ferma_treni(sorv, r, numero);
      if (!e) return false;
      riferisci_treni(*e);
      pubblica_treni(p, *e);
      return true;
    };
    int numero = 1;
    while (!costruisci_e_pubblica(numero))
      if (arresto_chiesto()) return fermato();

    server_instradato svr;
    prepara_server(svr, p);
    const std::string gettone = gettone_casuale();
    ingresso porta(svr, gettone, o.porta);
    porta.annuncia(numero);
    const std::string indirizzo = "http://127.0.0.1:" + std::to_string(porta.porta()) + "/" + gettone + "/";
    std::cout << indirizzo << std::endl;
    file_di_rinvio rinvio;
    if (o.apri) {
      try {
        scrivi_rinvio(rinvio, indirizzo);
        apri_browser("file://" + rinvio.file.string(), indirizzo);
      } catch (const std::exception& e) {
        std::cerr << "scenario serve: " << e.what() << "; apri l'indirizzo nel browser\n";
      }
    }
    std::exception_ptr guasto_servizio;
    std::thread servizio([&] {
      try {
        porta.servi();
      } catch (...) {
        guasto_servizio = std::current_exception();
        al_segnale_serve(0);  // the build loop ends too
      }
    });
    // However the loop below ends, the front door stops and its thread is joined.
    struct fine_servizio {
      ingresso& porta;
      std::thread& t;
      ~fine_servizio() {
        porta.ferma();
        if (t.joinable()) t.join();
      }
    } fine{porta, servizio};

    while (attendi_cambio(sorv, tubo_arresto[0])) {
      if (!costruisci_e_pubblica(numero + 1)) {
        std::cerr << "scenario serve: una sorgente è ancora in scrittura: la costruzione aspetta il prossimo "
                     "salvataggio"
                  << std::endl;
        continue;
      }
      ++numero;
      porta.annuncia(numero);
    }
    porta.ferma();
    servizio.join();
    if (guasto_servizio) std::rethrow_exception(guasto_servizio);
    return fermato();
  } catch (const std::exception& e) {
    std::cerr << "scenario serve: " << e.what() << "\n";
    return stato_uscita::interrotta;
  }
}

}  // namespace

extern "C" int scenario_serve_esegui(const opzioni_serve* o) { return esegui_serve(*o); }

// `scenario serve`: a live preview of the route in the browser. The two
// sources are built in memory at start and again after every save of either;
// a local web server on the loopback shows the plan, the profiles and the
// diagnostics of the latest build, and tells the page of each new one.
// Nothing is written.
#include <fcntl.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "core/guasti.h"
#include "core/nomi_file.h"
#include "scenario/common/comandi.h"
#include "scenario/serve/anteprima.h"
#include "scenario/serve/server_anteprima.h"
#include "scenario/serve/sorveglianza.h"

extern char** environ;

namespace {

struct opzioni_serve {
  std::string linea;
  std::string servizio;
  std::string nome_linea = nome_linea_scenario;
  std::string treno = numero_treno_scenario;
  int porta = 0;
  bool apri = false;
};

// SIGINT and SIGTERM write one byte here; the build loop watches it.
int tubo_arresto[2] = {-1, -1};

extern "C" void al_segnale_serve(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = write(tubo_arresto[1], &c, 1);
}

void prepara_arresto() {
  if (pipe2(tubo_arresto, O_CLOEXEC | O_NONBLOCK) != 0) throw guasto_esecuzione("impossibile creare il tubo di arresto");
  struct sigaction a = {};
  a.sa_handler = al_segnale_serve;
  sigemptyset(&a.sa_mask);
  sigaction(SIGINT, &a, nullptr);
  sigaction(SIGTERM, &a, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

struct ascoltatori {
  std::unique_ptr<httplib::Server> v4;
  std::unique_ptr<httplib::Server> v6;
  bool con_v6 = false;
  int porta = 0;
};

bool loopback_v6_presente() {
  httplib::Server prova;
  return prova.bind_to_any_port("::1") > 0;
}

// 127.0.0.1 on the port asked (0: a free one), and ::1 on the same port where
// the machine has it. With a free port taken by someone else on ::1, another
// free port is tried.
void ascolta(ascoltatori& a, int porta) {
  for (int prova = 0; prova < 20; ++prova) {
    a.v4 = std::make_unique<httplib::Server>();
    a.v6 = std::make_unique<httplib::Server>();
    // Headers and body go out as separate writes: without this the body waits
    // for the browser's delayed acknowledgement, tens of milliseconds. Set
    // before the socket is made, which the connections inherit it from.
    a.v4->set_tcp_nodelay(true);
    a.v6->set_tcp_nodelay(true);
    if (porta == 0) {
      a.porta = a.v4->bind_to_any_port("127.0.0.1");
      if (a.porta <= 0) throw guasto_esecuzione("nessuna porta libera su 127.0.0.1");
    } else {
      if (!a.v4->bind_to_port("127.0.0.1", porta))
        throw guasto_esecuzione("la porta " + std::to_string(porta) + " di 127.0.0.1 non è libera");
      a.porta = porta;
    }
    a.con_v6 = a.v6->bind_to_port("::1", a.porta);
    if (a.con_v6 || !loopback_v6_presente()) return;
    if (porta != 0) throw guasto_esecuzione("la porta " + std::to_string(porta) + " di ::1 non è libera");
  }
  throw guasto_esecuzione("nessuna porta libera sia su 127.0.0.1 sia su ::1");
}

// The desktop's browser, left to run on its own.
void apri_browser(const std::string& indirizzo) {
  pid_t pid = 0;
  const char* argomenti[] = {"xdg-open", indirizzo.c_str(), nullptr};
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

void riferisci(const esito_anteprima& e) {
  const nlohmann::json& c = e.costruzione;
  std::string esito = c["esito"] == "riuscita" ? "riuscita"
                      : c["esito"] == "codice" ? "codice di errore " + std::to_string(c["codice_errore"].get<int>())
                      : c["esito"] == "fatale" ? "fermata da un controllo fatale"
                                               : "non eseguita";
  const std::string quante = c["conteggio"].get<std::string>();
  std::cerr << "scenario serve: costruzione n. " << e.numero << ": " << esito
            << (quante.empty() ? "" : " (" + quante + ")") << (e.immagine ? "" : "; resta l'ultima immagine")
            << std::endl;
}

int esegui_serve(const opzioni_serve& o) {
  try {
    if (const std::string d = difetto_identita(o.nome_linea, o.treno); !d.empty()) throw guasto_esecuzione(d);
    if (o.porta < 0 || o.porta > 65535) throw guasto_esecuzione("la porta va da 0 a 65535");
    richiesta_costruzione r;
    r.linea = o.linea;
    r.servizio = o.servizio;
    r.nome_linea = o.nome_linea;
    r.numero_treno = o.treno;
    r.scrivi = false;
    prepara_arresto();
    sorveglianza sorv;
    avvia_sorveglianza(sorv, {r.linea, r.servizio});

    pubblicazione p;
    int numero = 1;
    esito_anteprima prima = costruisci_anteprima(r, numero);
    riferisci(prima);
    pubblica(p, prima);

    ascoltatori a;
    ascolta(a, o.porta);
    for (httplib::Server* s : {a.v4.get(), a.v6.get()}) {
      prepara_server(*s, p, a.porta);
      s->new_task_queue = [] { return new httplib::ThreadPool(24); };
    }
    const std::string indirizzo = "http://127.0.0.1:" + std::to_string(a.porta) + "/";
    std::cout << indirizzo << std::endl;
    std::thread t4([&] { a.v4->listen_after_bind(); });
    std::thread t6;
    if (a.con_v6) t6 = std::thread([&] { a.v6->listen_after_bind(); });
    if (o.apri) apri_browser(indirizzo);

    while (attendi_cambio(sorv, tubo_arresto[0])) {
      esito_anteprima e = costruisci_anteprima(r, ++numero);
      riferisci(e);
      pubblica(p, e);
    }
    termina(p);
    a.v4->stop();
    if (a.con_v6) a.v6->stop();
    t4.join();
    if (t6.joinable()) t6.join();
    std::cerr << "scenario serve: fermato" << std::endl;
    return stato_uscita::riuscita;
  } catch (const std::exception& e) {
    std::cerr << "scenario serve: " << e.what() << "\n";
    return stato_uscita::interrotta;
  }
}

}  // namespace

void registra_serve(CLI::App& app, int* stato) {
  auto o = std::make_shared<opzioni_serve>();
  CLI::App* c = app.add_subcommand(
      "serve",
      "anteprima dal vivo nel browser: costruisce le sorgenti in memoria a ogni salvataggio e mostra pianta, profili "
      "e diagnostiche");
  c->add_option("LINEA", o->linea, "la descrizione della linea")->required();
  c->add_option("SERVIZIO", o->servizio, "la descrizione del servizio")->required();
  c->add_option("--route", o->nome_linea, "nome della linea (nome dei file scaricati)")->capture_default_str();
  c->add_option("--train", o->treno, "numero del treno (nome dei file scaricati)")->capture_default_str();
  c->add_option("--port", o->porta, "porta su 127.0.0.1 e ::1; 0 prende una porta libera")->capture_default_str();
  c->add_flag("--open", o->apri, "apre l'indirizzo nel browser del desktop (xdg-open)");
  c->footer(
      "Scrive l'indirizzo (http://127.0.0.1:PORTA/) come prima riga dell'uscita standard e una riga per costruzione "
      "sull'errore standard; non scrive alcun file. Ctrl-C lo ferma.\n"
      "Stato di uscita: 0 fermato con Ctrl-C (o SIGTERM); 2 nomi non validi, una cartella che non si può "
      "sorvegliare o una porta occupata.\n"
      "Guida per gli autori: doc/anteprima.md");
  c->callback([o, stato] { *stato = esegui_serve(*o); });
}

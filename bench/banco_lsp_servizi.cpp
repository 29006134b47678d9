// The benchmark of the language server's check of one line with several
// services: the built `scenario lsp`, driven over its standard input and
// output as an editor drives it, with the line description of the embedded
// route and five of its services open (the one `scenario example` writes and
// four copies named `<route>_<train>-.txt`). The line description is changed
// again and again, alternately broken (a field the reader refuses, near its
// end) and mended, and each change is timed from the moment its `didChange`
// is written to the moment the last `publishDiagnostics` of the five
// services is read.
//
//   banco_lsp_servizi [cambi]    `cambi` timed changes (default 200)
//
// Exit status: 0 when the 95th percentile is under 20 ms, 1 when it is not,
// 2 when a step fails (the server cannot be started, answers nothing, or a
// change leaves a service unpublished).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cartella_temporanea.h"
#include "core/codifica_testo.h"
#include "core/file_nuovo.h"
#include "core/nomi_file.h"

namespace fs = std::filesystem;
using nlohmann::json;
using orologio = std::chrono::steady_clock;

namespace {

constexpr double obiettivo_ms = 20.0;
constexpr int servizi = 5;
constexpr int riscaldamento = 3;  // changes not counted: the server's pages and caches warm
constexpr int attesa_massima_ms = 20000;

// The server as a child process, with a pipe to its standard input and one
// from its standard output; its standard error goes to /dev/null.
class server_lsp {
 public:
  explicit server_lsp(const std::string& eseguibile) {
    int ingresso[2], uscita[2];
    if (::pipe(ingresso) != 0 || ::pipe(uscita) != 0) throw std::runtime_error("pipe non riuscita");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork non riuscita");
    if (pid_ == 0) {
      ::dup2(ingresso[0], 0);
      ::dup2(uscita[1], 1);
      if (FILE* nulla = std::freopen("/dev/null", "w", stderr); !nulla) ::_exit(127);
      ::close(ingresso[1]);
      ::close(uscita[0]);
      ::execl(eseguibile.c_str(), "scenario", "lsp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ingresso[0]);
    ::close(uscita[1]);
    scrittura_ = ingresso[1];
    lettura_ = uscita[0];
  }
  ~server_lsp() {
    ::close(scrittura_);
    ::close(lettura_);
    int stato = 0;
    if (::waitpid(pid_, &stato, WNOHANG) == 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, &stato, 0);
    }
  }
  server_lsp(const server_lsp&) = delete;
  server_lsp& operator=(const server_lsp&) = delete;

  void invia(const json& m) {
    const std::string corpo = m.dump();
    const std::string t = "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
    for (size_t fatto = 0; fatto < t.size();) {
      const ssize_t n = ::write(scrittura_, t.data() + fatto, t.size() - fatto);
      if (n <= 0) throw std::runtime_error("il server non legge più");
      fatto += static_cast<size_t>(n);
    }
  }

  // The next message, waiting at most `attesa_massima_ms`.
  json ricevi() {
    for (;;) {
      if (const size_t capo = letti_.find("\r\n\r\n"); capo != std::string::npos) {
        const size_t l = letti_.find("Content-Length:");
        if (l == std::string::npos || l > capo) throw std::runtime_error("messaggio senza Content-Length");
        const size_t lunghezza = std::stoul(letti_.substr(l + 15, capo - l - 15));
        if (letti_.size() >= capo + 4 + lunghezza) {
          json m = json::parse(letti_.substr(capo + 4, lunghezza));
          letti_.erase(0, capo + 4 + lunghezza);
          return m;
        }
      }
      pollfd p{lettura_, POLLIN, 0};
      if (::poll(&p, 1, attesa_massima_ms) <= 0) throw std::runtime_error("il server non risponde");
      char blocco[1 << 16];
      const ssize_t n = ::read(lettura_, blocco, sizeof blocco);
      if (n <= 0) throw std::runtime_error("il server ha chiuso l'uscita");
      letti_.append(blocco, static_cast<size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int scrittura_ = -1, lettura_ = -1;
  std::string letti_;
};

std::string uri_di(const fs::path& p) { return "file://" + p.string(); }

json notifica(const std::string& metodo, json parametri) {
  return {{"jsonrpc", "2.0"}, {"method", metodo}, {"params", std::move(parametri)}};
}

// Waits for the answer to request `id`, letting everything before it pass.
void attendi_risposta(server_lsp& s, int id) {
  for (;;) {
    const json m = s.ricevi();
    if (m.contains("id") && m["id"] == id && !m.contains("method")) return;
  }
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int cambi = argc == 2 ? std::max(1, std::atoi(argv[1])) : 200;
    const cartella_temporanea c("banco_lsp_servizi");
    const fs::path cartella = fs::canonical(c.percorso);
    // The embedded route's pair, as `scenario example` writes it.
    const std::string esempio = ESEGUIBILE_SCENARIO " example -o '" + cartella.string() + "' >/dev/null";
    if (std::system(esempio.c_str()) != 0) throw std::runtime_error("scenario example non riuscito");
    const fs::path linea = cartella / (std::string(nome_linea_scenario) + "_linea.txt");
    const fs::path primo = cartella / (std::string(nome_linea_scenario) + "_" + numero_treno_scenario + "-.txt");
    const std::string testo_linea = leggi_file(linea, limite_sorgente);
    const std::string testo_servizio = leggi_file(primo, limite_sorgente);
    std::vector<fs::path> file_servizi{primo};
    for (int i = 1; i < servizi; ++i) {
      const fs::path p = cartella / (std::string(nome_linea_scenario) + "_" +
                                     std::to_string(std::stoi(numero_treno_scenario) + i) + "-.txt");
      scrivi_file_nuovo(p, testo_servizio);
      file_servizi.push_back(p);
    }
    // Broken: the last position of the line description's last section
    // refused by the reader, so that the walk reaches the end first.
    const size_t fine = testo_linea.rfind("[fine]");
    const size_t riga = testo_linea.rfind("\r\n", fine - 3) + 2;
    const size_t campo = testo_linea.find(',', riga) + 1;
    std::string rotta = testo_linea;
    rotta.insert(testo_linea.find_first_not_of(' ', campo), "x");

    server_lsp s(ESEGUIBILE_SCENARIO);
    s.invia({{"jsonrpc", "2.0"},
             {"id", 1},
             {"method", "initialize"},
             {"params", {{"rootUri", uri_di(cartella)}, {"capabilities", json::object()}}}});
    attendi_risposta(s, 1);
    s.invia(notifica("initialized", json::object()));
    const auto apri = [&](const fs::path& p, const std::string& testo) {
      s.invia(notifica(
          "textDocument/didOpen",
          {{"textDocument",
            {{"uri", uri_di(p)}, {"languageId", "scenario"}, {"version", 1}, {"text", utf8_da_1252(testo)}}}}));
    };
    apri(linea, testo_linea);
    for (const fs::path& p : file_servizi) apri(p, testo_servizio);
    std::set<std::string> uri_servizi;
    for (const fs::path& p : file_servizi) uri_servizi.insert(uri_di(p));
    const std::string uri_linea = uri_di(linea);

    std::vector<double> ms;
    for (int k = 0; k < riscaldamento + cambi; ++k) {
      const json cambio =
          notifica("textDocument/didChange",
                   {{"textDocument", {{"uri", uri_linea}, {"version", k + 2}}},
                    {"contentChanges", json::array({{{"text", utf8_da_1252(k % 2 ? testo_linea : rotta)}}})}});
      std::set<std::string> visti;
      bool linea_vista = false;
      const auto inizio = orologio::now();
      s.invia(cambio);
      orologio::time_point ultimo{};
      // The line's own publication comes with the services' (always, for the
      // document changed): once it and the five are read, the change is done.
      while (visti.size() < uri_servizi.size() || !linea_vista) {
        const json m = s.ricevi();
        if (m.value("method", "") != "textDocument/publishDiagnostics") continue;
        const std::string uri = m["params"]["uri"];
        if (uri == uri_linea) {
          linea_vista = true;
          if (visti.size() < uri_servizi.size()) {
            std::fprintf(stderr, "banco_lsp_servizi: al cambio %d non tutti i servizi hanno diagnostiche nuove\n",
                         k + 1);
            return 2;
          }
        } else if (uri_servizi.count(uri)) {
          visti.insert(uri);
          ultimo = orologio::now();
        }
      }
      if (k >= riscaldamento) ms.push_back(std::chrono::duration<double, std::milli>(ultimo - inizio).count());
    }
    s.invia({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    attendi_risposta(s, 2);
    s.invia(notifica("exit", json::object()));

    const double p95 = percentile(ms, 0.95);
    std::printf("server del linguaggio, percorso incorporato: la linea e %d servizi aperti, %d cambi della linea\n",
                servizi, cambi);
    std::printf(
        "  dal didChange all'ultima publishDiagnostics dei servizi: mediana %.2f ms, 95%% %.2f ms, "
        "massimo %.2f ms\n",
        percentile(ms, 0.5), p95, percentile(ms, 1.0));
    std::printf("  obiettivo: 95%% sotto %.0f ms: %s\n", obiettivo_ms, p95 < obiettivo_ms ? "rispettato" : "MANCATO");
    return p95 < obiettivo_ms ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "banco_lsp_servizi: %s\n", e.what());
    return 2;
  }
}

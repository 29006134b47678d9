// `scenario lsp`: the language server of the two sources, over standard
// input and output.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "scenario/lsp/anteprima_lsp.h"
#include "scenario/lsp/protocollo.h"
#include "scenario/lsp/sessione.h"

namespace {

// What is there on standard input, at most `n` bytes, waiting only for the
// first: a message is handled as soon as it is whole.
long leggi_ingresso(char* dove, size_t n) {
#ifdef _WIN32
  return _read(0, dove, static_cast<unsigned>(n));
#else
  for (;;) {
    const ssize_t r = ::read(0, dove, n);
    if (r >= 0 || errno != EINTR) return static_cast<long>(r);
  }
#endif
}

// The preview's clicks write from its server's thread: one message at a time.
std::mutex m_uscita;

void scrivi(const std::vector<nlohmann::json>& uscita) {
  const std::lock_guard<std::mutex> l(m_uscita);
  for (const nlohmann::json& m : uscita) {
    const std::string t = incornicia(m);
    std::fwrite(t.data(), 1, t.size(), stdout);
  }
  std::fflush(stdout);
}

// What the reader's thread hands to the session's: the messages in the order
// they arrived, each marked when its cursor was already told to the
// previews, then the end of the input. Held by both threads: the reader,
// blocked on the input, may outlive the session.
struct ingresso_lsp {
  std::mutex m;
  std::condition_variable arrivato;
  std::deque<std::pair<estratto, bool>> coda;
  bool finito = false;
  // Tells the previews a cursor as its message arrives; emptied, under `m`,
  // before the session ends.
  std::function<bool(const std::string&)> al_cursore;
};

// The reader's thread: whole messages off the input as soon as they are in.
void leggi(const std::shared_ptr<ingresso_lsp>& x) {
  lettore_messaggi l;
  std::vector<char> blocco(1 << 16);
  for (;;) {
    const long n = leggi_ingresso(blocco.data(), blocco.size());
    const std::lock_guard<std::mutex> g(x->m);
    if (n <= 0) {
      x->finito = true;
      x->arrivato.notify_one();
      return;
    }
    l.aggiungi(std::string_view(blocco.data(), static_cast<size_t>(n)));
    for (estratto e = l.prossimo(); e.esito != esito_lettura::incompleto; e = l.prossimo()) {
      const bool detto = e.esito == esito_lettura::messaggio && x->al_cursore && x->al_cursore(e.corpo);
      x->coda.emplace_back(std::move(e), detto);
    }
    x->arrivato.notify_one();
  }
}

// Handles messages until `exit` or the end of the input; the exit status is
// the protocol's: 0 after shutdown, 1 otherwise. The input is read on a
// thread of its own, so that the cursor reaches the previews while a change
// is still being checked.
int esegui_lsp() {
#ifdef _WIN32
  // The protocol's CR LF must pass unchanged.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  sessione_lsp s;
  s.invia = [](const nlohmann::json& m) { scrivi({m}); };
  const auto x = std::make_shared<ingresso_lsp>();
  x->al_cursore = [&s](const std::string& corpo) { return cursore_all_arrivo(s, corpo); };
  std::thread(leggi, x).detach();
  while (!s.finita) {
    std::pair<estratto, bool> e;
    {
      std::unique_lock<std::mutex> g(x->m);
      x->arrivato.wait(g, [&] { return !x->coda.empty() || x->finito; });
      if (x->coda.empty()) break;
      e = std::move(x->coda.front());
      x->coda.pop_front();
    }
    std::vector<nlohmann::json> uscita;
    s.cursore_detto = e.second;
    if (e.first.esito == esito_lettura::errore)
      messaggio_illeggibile(s, "messaggio non leggibile: " + e.first.errore, uscita);
    else
      gestisci(s, e.first.corpo, uscita);
    s.cursore_detto = false;
    scrivi(uscita);
  }
  {
    const std::lock_guard<std::mutex> g(x->m);
    x->al_cursore = nullptr;
  }
  return s.finita ? s.stato_uscita : 1;
}

}  // namespace

void registra_lsp(CLI::App& app, int* stato) {
  CLI::App* c = app.add_subcommand(
      "lsp", "server del Language Server Protocol per le due sorgenti, su standard input e output, per l'editor");
  c->footer(
      "Lo avvia l'editor. Diagnostica come scenario check, descrizione dei campi, nomi dei campi nel testo, "
      "completamento, simboli, definizioni, formattazione come scenario fmt.\n"
      "Stato di uscita: 0 dopo shutdown ed exit; 1 se l'ingresso finisce prima.\n"
      "Impostazione degli editor: doc/editor.md");
  c->callback([stato] { *stato = esegui_lsp(); });
}

// The front door of the preview's server: it listens on the loopback,
// accepts the connections itself and reads each request whole, within the
// limits of testa_richiesta.h and a deadline, before the HTTP library sees a
// byte of it. The library (cpp-httplib, whose own limits were fixed when it
// was built and whose timeouts run per read) never touches a socket: it
// routes a request already in memory and writes its answer into memory,
// which the front door then sends. So a client that sends a byte every few
// seconds, a request line of hundreds of megabytes or a client that stops
// reading holds no worker and no more memory than its limits, and is cut off
// at its deadline; and the server stops at once whatever the clients do.
//
// One thread (`servi`) polls every socket; a few workers run the library's
// routes. It checks what the library cannot: exactly one Host, naming the
// loopback with the server's port (403 otherwise), and the run's token as
// the first segment of every path (404 without it), which it strips before
// the library routes the rest. It serves the event streams itself, without a
// thread for each and at most `flussi` at once (503 beyond). At `connessioni`
// connections a new one takes the place of the oldest still waiting for its
// request.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "scenario/serve/testa_richiesta.h"

// The library's server, used only for its routes and its answers: it never
// listens. `rispondi` answers one request that the front door read whole.
class server_instradato : public httplib::Server {
 public:
  bool rispondi(httplib::Stream& s, bool& chiusa) { return process_request(s, false, chiusa, nullptr); }
};

struct misure_ingresso {
  limiti_richiesta limiti;
  // From a connection's start, or the end of its last answer, to its whole
  // next request; an idle connection is then closed, a partial request gets 408.
  std::chrono::milliseconds attesa_richiesta{5000};
  // To write one answer, or what is pending on an event stream.
  std::chrono::milliseconds attesa_risposta{10000};
  // After a refusal, what the client still sends is read and dropped for so
  // long (and at most `congedo_byte`), so that it reads the refusal before
  // the connection closes.
  std::chrono::milliseconds congedo{1000};
  size_t congedo_byte = size_t{1} << 20;
  std::chrono::milliseconds battito{5000};  // a comment line on each event stream
  size_t connessioni = 64;                  // event streams included
  size_t flussi = 16;
  size_t lavoratori = 4;
  size_t uscita_flusso = 65536;  // what an event stream may have pending before it is closed
};

// 128 bits from the system's generator, in hex: the run's token, the first
// segment of every path.
std::string gettone_casuale();

class ingresso {
 public:
  // Listens on 127.0.0.1 and, where the machine has it, on ::1, on `porta`
  // (0: a free one, the same on both). Throws `guasto_esecuzione` when the
  // port is taken. `instradatore` must outlive it.
  ingresso(server_instradato& instradatore, std::string gettone, int porta, const misure_ingresso& m = {});
  ~ingresso();
  ingresso(const ingresso&) = delete;
  ingresso& operator=(const ingresso&) = delete;

  int porta() const;

  // Serves on the calling thread until `ferma`.
  void servi();
  // Tells the open event streams that build `numero` is the latest: from any thread.
  void annuncia(int numero);
  // Sends every open event stream the event `nome` with the one-line `dati`, and
  // each stream opened later the last event of each name: from any thread.
  void annuncia_evento(const std::string& nome, const std::string& dati);
  // Makes `servi` return at once, every connection closed; from any thread.
  void ferma();

 private:
  struct stato;
  std::unique_ptr<stato> s;
};

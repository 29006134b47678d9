// The HTTP side of `scenario serve`: what the latest build published, and the
// fixed paths of the server that answer from it. Every answer is read-only:
// no request changes anything, and nothing is read from the file system.
//
//   /              the page; /pagina.css and /pagina.js its style and script
//   /stato.json    the state document of the latest build (anteprima.h)
//   /pianta.json   ?x0=&y0=&x1=&y1=&tolleranza=: the plan thinned to a view
//   /eventi        Server-Sent Events: one "costruzione" event per build
//   /scarica       ?costruzione=N&file=allineamento|scenario|celle: one
//                  binary file of the build shown, only while N is that build
//
// Only GET and HEAD are answered (405 otherwise), only for a Host header that
// names the loopback with the server's port (403 otherwise: a page of another
// site that a rebound DNS name sends here cannot read the author's route),
// and any other path is 404.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "scenario/serve/anteprima.h"

namespace httplib {
class Server;
}

struct pubblicazione {
  std::mutex m;
  std::condition_variable cambiata;
  int numero = 0;                                        // the latest build
  std::shared_ptr<const std::string> stato;              // its state document
  std::shared_ptr<const immagine_costruzione> immagine;  // the picture shown
  bool fine = false;                                     // the server is stopping
};

// Makes `e` the latest build: its picture, or the last one kept when it has
// none, and wakes the event streams.
void pubblica(pubblicazione& p, const esito_anteprima& e);

// Ends every open event stream; later ones end at once.
void termina(pubblicazione& p);

// The Host values accepted for `porta`.
bool host_ammesso(const std::string& host, int porta);

// The routes above on `svr`, for a server listening on `porta`.
void prepara_server(httplib::Server& svr, pubblicazione& p, int porta);

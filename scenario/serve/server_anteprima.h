// The HTTP side of `scenario serve`: what the latest build published, and the
// fixed paths of the server that answer from it. Every answer is read-only:
// no request changes anything, and nothing is read from the file system.
// Each path is under the run's token, /GETTONE/...; the front door
// (ingresso.h) checks the token and the Host and strips the token, so the
// routes here are the paths after it:
//
//   /              the page; /pagina.css and /pagina.js its style and script
//   /stato.json    the state document of the latest build (anteprima.h)
//   /pianta.json   ?x0=&y0=&x1=&y1=&tolleranza=: the plan thinned to a view
//   /eventi        Server-Sent Events: one "costruzione" event per build,
//                  served by the front door itself
//   /scarica       ?costruzione=N&file=allineamento|scenario|celle: one
//                  binary file of the build shown, only while N is that build
//
// With several services, /stato.json, /pianta.json and /scarica take
// &treno=NUMERO (?treno= for the state), the train whose build they give;
// without it, the first train's; a train that is not among them is 404.
//   /vai           POST {"file": ..., "riga": N}: a click on a record of the
//                  page, handed to the editor when there is one; answers
//                  {"editore": true|false}. Only from the page's own Origin.
//
// Only GET and HEAD are answered (405 otherwise), but for the POST of /vai,
// and any other path is 404.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "scenario/serve/anteprima.h"

namespace httplib {
class Server;
}

struct pubblicazione {
  std::mutex m;
  int numero = 0;                                        // the latest build
  std::shared_ptr<const std::string> stato;              // its state document
  std::shared_ptr<const immagine_costruzione> immagine;  // the picture shown
  // Several services: each train's number, state document and picture
  // shown, in the order of the command line; `stato` and `immagine` are
  // then the first train's.
  std::vector<std::string> treni;
  std::vector<std::shared_ptr<const std::string>> stati_treni;
  std::vector<std::shared_ptr<const immagine_costruzione>> immagini_treni;
};

// Makes `e` the latest build: its picture, or the last one kept when it has
// none.
void pubblica(pubblicazione& p, const esito_anteprima& e);

// The same for the trains of a build of several services, each train's
// picture kept apart; every train's state document holds the chart of all
// (treni_del_grafico). The trains are those of the first call, in its order.
void pubblica_treni(pubblicazione& p, const std::vector<esito_anteprima>& e);

// The Host values accepted for `porta`: a Host that names the loopback with
// the server's port (a page of another site that a rebound DNS name sends
// here cannot read the author's route).
bool host_ammesso(const std::string& host, int porta);

// The headers of every answer, the front door's own included: a
// Content-Security-Policy of the page's own origin only, no sniffing, no
// referrer (the token is in the address), no caching.
const std::vector<std::pair<std::string, std::string>>& intestazioni_comuni();

// What a click on the record at line `riga` of `file` does: true when an
// editor was asked to show it. Called on a worker thread.
using vai_al_record = std::function<bool(const std::string& file, int riga)>;

// The Origin a request from the page itself carries: its own scheme, host and port.
bool origine_della_pagina(const std::string& origine, const std::string& host);

// The routes above on `svr`; without `vai`, no editor: the page shows the
// record itself.
void prepara_server(httplib::Server& svr, pubblicazione& p, vai_al_record vai = {});

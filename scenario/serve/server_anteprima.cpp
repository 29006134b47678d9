#include "scenario/serve/server_anteprima.h"

#include <httplib.h>

#include <charconv>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "scenario/serve/pagina_incorporata.h"

namespace {

// Only the page's own origin: no inline script or style, nothing from elsewhere.
constexpr const char* politica =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "font-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// cpp-httplib compresses tipo_json for a browser, with brotli at its
// slowest setting: a tenth of a second for the state of the embedded route,
// to save bytes on the loopback. With its charset named the type is not
// compressed.
constexpr const char* tipo_json = "application/json; charset=utf-8";

struct istantanea {
  int numero = 0;
  std::shared_ptr<const std::string> stato;
  std::shared_ptr<const immagine_costruzione> immagine;
};

istantanea leggi(pubblicazione& p) {
  const std::lock_guard<std::mutex> l(p.m);
  return {p.numero, p.stato, p.immagine};
}

// What the request's `treno` names: the latest build and that train's state
// and picture; without `treno`, as `leggi`. Nullopt for a train that is not
// among those published.
std::optional<istantanea> leggi(pubblicazione& p, const httplib::Request& q) {
  if (!q.has_param("treno")) return leggi(p);
  const std::string treno = q.get_param_value("treno");
  const std::lock_guard<std::mutex> l(p.m);
  for (size_t i = 0; i < p.treni.size(); ++i)
    if (p.treni[i] == treno) return istantanea{p.numero, p.stati_treni[i], p.immagini_treni[i]};
  return std::nullopt;
}

std::optional<double> numero_di(const httplib::Request& q, const char* nome) {
  if (!q.has_param(nome)) return std::nullopt;
  const std::string t = q.get_param_value(nome);
  double v = 0;
  const auto [fine, errore] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (errore != std::errc() || fine != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

void testo(httplib::Response& r, int stato, const std::string& messaggio) {
  r.status = stato;
  r.set_content(messaggio + "\n", "text/plain; charset=utf-8");
}

constexpr const char* treno_sconosciuto = "treno sconosciuto: l'anteprima non costruisce questo servizio";

void pianta(pubblicazione& p, const httplib::Request& q, httplib::Response& r) {
  const std::optional<istantanea> scelta = leggi(p, q);
  if (!scelta) return testo(r, 404, treno_sconosciuto);
  const istantanea& i = *scelta;
  if (!i.immagine) return testo(r, 404, "nessuna immagine: nessuna costruzione è arrivata alla fine");
  vista_pianta v;
  const auto x0 = numero_di(q, "x0"), y0 = numero_di(q, "y0"), x1 = numero_di(q, "x1"), y1 = numero_di(q, "y1"),
             tolleranza = numero_di(q, "tolleranza");
  if (!x0 || !y0 || !x1 || !y1 || !tolleranza) return testo(r, 400, "servono x0, y0, x1, y1 e tolleranza, in metri");
  v = {*x0, *y0, *x1, *y1, *tolleranza};
  r.set_content(pianta_diradata(*i.immagine, v).dump(), tipo_json);
}

void scarica(pubblicazione& p, const httplib::Request& q, httplib::Response& r) {
  const std::optional<istantanea> scelta = leggi(p, q);
  if (!scelta) return testo(r, 404, treno_sconosciuto);
  const istantanea& i = *scelta;
  const std::string chiesta = q.get_param_value("costruzione");
  if (!i.immagine || chiesta != std::to_string(i.immagine->numero))
    return testo(r, 410, "la costruzione n. " + chiesta + " non è più quella mostrata: scarica di nuovo");
  try {
    const std::optional<file_binario> f = file_binario_di(*i.immagine, q.get_param_value("file"));
    if (!f) return testo(r, 404, "file sconosciuto: si scaricano allineamento, scenario e celle");
    r.set_header("Content-Disposition", "attachment; filename=\"" + f->nome + "\"");
    r.set_header("X-Costruzione", std::to_string(i.immagine->numero));
    r.set_content(f->byte, "application/octet-stream");
  } catch (const std::exception& e) {
    testo(r, 500, std::string("il file non si può comporre: ") + e.what());
  }
}

// A click of the page: refused from any other origin, so that another site's
// page cannot move the author's editor.
void vai(const vai_al_record& v, const httplib::Request& q, httplib::Response& r) {
  if (!origine_della_pagina(q.get_header_value("Origin"), q.get_header_value("Host")))
    return testo(r, 403, "richiesta rifiutata: viene da un'altra pagina");
  const nlohmann::json j = nlohmann::json::parse(q.body, nullptr, false);
  if (!j.is_object() || !j.contains("file") || !j["file"].is_string() || !j.contains("riga") ||
      !j["riga"].is_number_integer() || j["riga"].get<int64_t>() < 1 || j["riga"].get<int64_t>() > 100000000)
    return testo(r, 400, "servono file (testo) e riga (numero da 1)");
  const bool editore = v && v(j["file"].get<std::string>(), j["riga"].get<int>());
  r.set_content(nlohmann::json{{"editore", editore}}.dump(), tipo_json);
}

}  // namespace

bool origine_della_pagina(const std::string& origine, const std::string& host) {
  return !host.empty() && origine == "http://" + host;
}

void pubblica(pubblicazione& p, const esito_anteprima& e) {
  std::shared_ptr<const immagine_costruzione> im = e.immagine;
  if (!im) im = leggi(p).immagine;
  auto stato = std::make_shared<const std::string>(documento_stato(e, im.get()));
  const std::lock_guard<std::mutex> l(p.m);
  p.numero = e.numero;
  p.stato = std::move(stato);
  p.immagine = std::move(im);
}

void pubblica_treni(pubblicazione& p, const std::vector<esito_anteprima>& e) {
  std::vector<std::shared_ptr<const immagine_costruzione>> immagini;
  {
    const std::lock_guard<std::mutex> l(p.m);
    immagini = p.immagini_treni;
  }
  immagini.resize(e.size());
  std::vector<const esito_anteprima*> ultime;
  std::vector<const immagine_costruzione*> mostrate;
  for (size_t i = 0; i < e.size(); ++i) {
    if (e[i].immagine) immagini[i] = e[i].immagine;
    ultime.push_back(&e[i]);
    mostrate.push_back(immagini[i].get());
  }
  const nlohmann::json grafico = treni_del_grafico(ultime, mostrate);
  std::vector<std::shared_ptr<const std::string>> stati;
  std::vector<std::string> treni;
  for (size_t i = 0; i < e.size(); ++i) {
    stati.push_back(std::make_shared<const std::string>(documento_stato(e[i], immagini[i].get(), grafico)));
    treni.push_back(e[i].treno);
  }
  const std::lock_guard<std::mutex> l(p.m);
  p.numero = e.empty() ? p.numero : e.front().numero;
  p.stato = stati.empty() ? p.stato : stati.front();
  p.immagine = immagini.empty() ? p.immagine : immagini.front();
  p.treni = std::move(treni);
  p.stati_treni = std::move(stati);
  p.immagini_treni = std::move(immagini);
}

bool host_ammesso(const std::string& host, int porta) {
  const std::string coda = ":" + std::to_string(porta);
  for (const char* nome : {"localhost", "127.0.0.1", "[::1]"})
    if (host == nome + coda || (porta == 80 && host == nome)) return true;
  return false;
}

const std::vector<std::pair<std::string, std::string>>& intestazioni_comuni() {
  static const std::vector<std::pair<std::string, std::string>> i = {{"Content-Security-Policy", politica},
                                                                     {"X-Content-Type-Options", "nosniff"},
                                                                     {"Referrer-Policy", "no-referrer"},
                                                                     {"Cache-Control", "no-store"}};
  return i;
}

void prepara_server(httplib::Server& svr, pubblicazione& p, vai_al_record v) {
  svr.set_default_headers(httplib::Headers(intestazioni_comuni().begin(), intestazioni_comuni().end()));
  // What the front door allows a connection between two requests.
  svr.set_keep_alive_timeout(5);
  svr.set_pre_routing_handler([](const httplib::Request& q, httplib::Response& r) {
    if (q.method == "POST" && q.path == "/vai") return httplib::Server::HandlerResponse::Unhandled;
    if (q.method != "GET" && q.method != "HEAD") {
      r.set_header("Allow", "GET, HEAD");
      testo(r, 405, "l'anteprima non cambia nulla: solo GET");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  for (const risorsa_pagina& f : risorse_pagina()) {
    std::string schema;
    for (const char c : std::string(f.percorso)) schema += c == '.' ? std::string("\\.") : std::string(1, c);
    svr.Get(schema, [&f](const httplib::Request&, httplib::Response& r) {
      r.set_content(f.corpo.data(), f.corpo.size(), f.tipo);
    });
  }
  svr.Get(R"(/stato\.json)", [&p](const httplib::Request& q, httplib::Response& r) {
    const std::optional<istantanea> i = leggi(p, q);
    if (!i) return testo(r, 404, treno_sconosciuto);
    r.set_content(*i->stato, tipo_json);
  });
  svr.Get(R"(/pianta\.json)", [&p](const httplib::Request& q, httplib::Response& r) { pianta(p, q, r); });
  svr.Get("/scarica", [&p](const httplib::Request& q, httplib::Response& r) { scarica(p, q, r); });
  svr.Post("/vai", [v = std::move(v)](const httplib::Request& q, httplib::Response& r) { vai(v, q, r); });
  svr.set_error_handler([](const httplib::Request&, httplib::Response& r) {
    if (r.status == 404 && r.body.empty()) testo(r, 404, "non trovato: l'anteprima serve solo le sue pagine");
  });
}

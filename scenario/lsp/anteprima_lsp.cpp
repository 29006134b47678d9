#include "scenario/lsp/anteprima_lsp.h"

#include <atomic>

#include "core/codifica_testo.h"
#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using coppia = std::pair<fs::path, fs::path>;

std::string nome_utf8(const fs::path& p) {
  const std::u8string n = p.filename().u8string();
  return std::string(n.begin(), n.end());
}

// The pair a document is built in: a service description with its line
// description; a line description with the first open service description
// built with it, else the first one beside it on the disk.
coppia coppia_di(const sessione_lsp& s, const documento_aperto& d) {
  const std::optional<tipo_sorgente> t = tipo_documento(d, s.impostazioni);
  if (t == tipo_sorgente::servizio) {
    const std::optional<fs::path> l = linea_del_servizio(d.percorso, s.impostazioni);
    if (!l) throw guasto_esecuzione("non so con quale descrizione della linea costruire questo servizio");
    return {*l, d.percorso};
  }
  if (t != tipo_sorgente::linea)
    throw guasto_esecuzione("non si capisce se è una descrizione della linea o del servizio");
  for (const auto& [uri, altro] : s.aperti)
    if (altro.percorso != d.percorso && linea_del_servizio(altro.percorso, s.impostazioni) == d.percorso)
      return {d.percorso, altro.percorso};
  if (const auto su_disco = s.su_disco.find(d.uri); su_disco != s.su_disco.end() && !su_disco->second.empty())
    return {d.percorso, su_disco->second.begin()->first};
  throw guasto_esecuzione(
      "per l'anteprima di una descrizione della linea apri anche una descrizione del servizio "
      "costruita con essa");
}

// A source's bytes as the build reads them: the editor's text when open, else the file's.
std::string testo_di(const sessione_lsp& s, const fs::path& p) {
  if (const documento_aperto* d = aperto_per_percorso(s.aperti, p)) {
    if (!d->perso.empty()) throw guasto_esecuzione("il server non ha più il testo di " + nome_utf8(p));
    return da_verificare(*d).byte;
  }
  return leggi_file(p, limite_sorgente);
}

// window/showDocument for the click on line `riga` of `file`: its whole line.
json mostra_riga(const std::string& file, int riga) {
  static std::atomic<int64_t> prossima{1};
  const json inizio = {{"line", riga - 1}, {"character", 0}}, fine = {{"line", riga}, {"character", 0}};
  return {{"jsonrpc", "2.0"},
          {"id", "anteprima-" + std::to_string(prossima++)},
          {"method", "window/showDocument"},
          {"params",
           {{"uri", uri_da_percorso(file)}, {"takeFocus", true}, {"selection", {{"start", inizio}, {"end", fine}}}}}};
}

}  // namespace

namespace {

// The preview of `c`, opened when there is none yet; true when this opened it.
bool apri_coppia(sessione_lsp& s, const coppia& c) {
  if (s.anteprime.count(c)) return false;
  opzioni_anteprima_editore o;
  o.linea = c.first;
  o.servizio = c.second;
  const nomi_scelti n = nomi_dai_file(c.first, c.second);
  o.nome_linea = n.nome_linea;
  o.treno = n.numero_treno;
  o.con_tracciato = s.impostazioni.con_tracciato;
  o.al_clic = [invia = s.invia](const std::string& file, int riga) {
    if (invia) invia(mostra_riga(file, riga));
  };
  std::unique_ptr<anteprima_editore> a = apri_anteprima_editore(o, testo_di(s, c.first), testo_di(s, c.second));
  const std::lock_guard<std::mutex> l(s.m_anteprime);
  s.anteprime.emplace(c, std::move(a));
  return true;
}

// Asks the client to open the page of `c` in the browser, or tells its address.
void mostra_pagina(sessione_lsp& s, const coppia& c, std::vector<json>& uscita) {
  const std::string indirizzo = s.anteprime.at(c)->indirizzo();
  if (s.mostra_documenti)
    uscita.push_back({{"jsonrpc", "2.0"},
                      {"id", s.prossima_richiesta++},
                      {"method", "window/showDocument"},
                      {"params", {{"uri", indirizzo}, {"external", true}}}});
  else
    uscita.push_back(
        {{"jsonrpc", "2.0"},
         {"method", "window/showMessage"},
         {"params", {{"type", 3}, {"message", "anteprima di " + nome_utf8(c.second) + ": " + indirizzo}}}});
}

}  // namespace

json esegui_anteprima(sessione_lsp& s, const json& argomenti, std::vector<json>& uscita) {
  std::string uri;
  if (argomenti.is_array() && !argomenti.empty()) {
    const json& a = argomenti[0];
    if (a.is_string())
      uri = a.get<std::string>();
    else if (a.is_object() && a.contains("uri") && a["uri"].is_string())
      uri = a["uri"].get<std::string>();
  }
  const auto d = s.aperti.find(uri);
  if (d == s.aperti.end()) throw guasto_esecuzione("scenario.anteprima vuole l'URI di un documento aperto");
  const coppia c = coppia_di(s, d->second);
  apri_coppia(s, c);
  mostra_pagina(s, c, uscita);
  return {{"indirizzo", s.anteprime.at(c)->indirizzo()}};
}

void anteprima_all_apertura(sessione_lsp& s, const std::string& uri, std::vector<json>& uscita) {
  if (!s.anteprima_all_apertura) return;
  const auto d = s.aperti.find(uri);
  if (d == s.aperti.end() || !d->second.perso.empty()) return;
  coppia c;
  try {
    c = coppia_di(s, d->second);
  } catch (const guasto_esecuzione&) {
    return;  // a line description alone: its page opens with its first service
  }
  if (!s.anteprime_tentate.insert(c).second) return;
  try {
    if (apri_coppia(s, c)) mostra_pagina(s, c, uscita);
  } catch (const std::exception& e) {
    uscita.push_back(
        {{"jsonrpc", "2.0"},
         {"method", "window/showMessage"},
         {"params", {{"type", 2}, {"message", "anteprima di " + nome_utf8(c.second) + " non avviata: " + e.what()}}}});
  }
}

void aggiorna_anteprime(sessione_lsp& s, const fs::path& file) {
  for (auto& [c, a] : s.anteprime) {
    if (c.first != file && c.second != file) continue;
    try {
      a->aggiorna(testo_di(s, c.first), testo_di(s, c.second));
    } catch (const std::exception&) {
      // A text the server dropped or a file gone: the page keeps its last build.
    }
  }
}

namespace {

// The page names each record by its pair's own paths: the cursor is told by
// the one of them that is `file` (equal as paths, not always as strings).
void cursore_alla_coppia(const std::pair<fs::path, fs::path>& c, anteprima_editore& a, const fs::path& file, int riga) {
  if (c.first == file)
    a.cursore(c.first.string(), riga);
  else if (c.second == file)
    a.cursore(c.second.string(), riga);
}

}  // namespace

void cursore_anteprime(sessione_lsp& s, const std::string& uri, const json& posizione) {
  if (s.anteprime.empty() || s.cursore_detto) return;
  const auto d = s.aperti.find(uri);
  if (d == s.aperti.end() || !posizione.is_object() || !posizione.contains("line") ||
      !posizione["line"].is_number_integer())
    return;
  const int riga = posizione["line"].get<int>() + 1;
  for (auto& [c, a] : s.anteprime) cursore_alla_coppia(c, *a, d->second.percorso, riga);
}

bool cursore_all_arrivo(sessione_lsp& s, const std::string& corpo) {
  if (corpo.size() > 4096) return false;
  const json m = json::parse(corpo, nullptr, false);
  if (!m.is_object() || !m.contains("method") || !m["method"].is_string() || !m.contains("params")) return false;
  const std::string metodo = m["method"].get<std::string>();
  if (metodo != "textDocument/documentHighlight" && metodo != "textDocument/hover" && metodo != "$/scenario/cursore")
    return false;
  const json& p = m["params"];
  if (!p.is_object() || !p.contains("textDocument") || !p["textDocument"].is_object() ||
      !p["textDocument"].contains("uri") || !p["textDocument"]["uri"].is_string() || !p.contains("position") ||
      !p["position"].is_object() || !p["position"].contains("line") || !p["position"]["line"].is_number_integer())
    return false;
  const std::string uri = p["textDocument"]["uri"].get<std::string>();
  const fs::path file = percorso_da_uri(uri).value_or(fs::path(uri));
  const int riga = p["position"]["line"].get<int>() + 1;
  const std::lock_guard<std::mutex> l(s.m_anteprime);
  for (auto& [c, a] : s.anteprime) cursore_alla_coppia(c, *a, file, riga);
  return true;
}

json lenti_anteprima(const std::string& uri) {
  const json zero = {{"line", 0}, {"character", 0}};
  return json::array(
      {{{"range", {{"start", zero}, {"end", zero}}},
        {"command",
         {{"title", "Anteprima nel browser"}, {"command", comando_anteprima}, {"arguments", json::array({uri})}}}}});
}

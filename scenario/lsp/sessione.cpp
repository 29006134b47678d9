/*
 * Turns the body of one JSON-RPC message from an editor into changes of the session and a list of
 * messages to send back. `gestisci` parses it and `gestisci_messaggio` tells requests,
 * notifications and responses apart, enforcing initialize, then work, then shutdown. Document
 * notifications change `s.aperti`, redo the checks in `s.verifiche` and `s.su_disco`, and end in
 * `pubblica`, which compares the outcome with `s.pubblicate`. Requests read those stored checks
 * through `richiesto`. A document whose text was lost stays open with a reason in `perso`, and
 * requests that need its text are refused until a whole text arrives.
 */
#include "scenario/lsp/sessione.h"

#include <algorithm>

#include "core/codifica_testo.h"
#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"
#include "scenario/common/applicazione.h"
#include "scenario/lsp/anteprima_lsp.h"
#include "scenario/lsp/risposte.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A request the server cannot answer, with the JSON-RPC code to answer with.
struct rifiuto {
  int codice;
  std::string messaggio;
};

// Built without an id, which is what makes it a notification in JSON-RPC: no response will come
// back for it.
json notifica(const std::string& metodo, json parametri) {
  return {{"jsonrpc", "2.0"}, {"method", metodo}, {"params", std::move(parametri)}};
}

// ---- Settings ----

fs::path assoluto(const sessione_lsp& s, const std::string& nome) {
  // Takes a file URI or a plain path. A relative one is joined to the workspace root, or to the
  // process's working directory when there is no root. The normalisation works on the words of the
  // path alone, so the file need not exist: with root /p, "a/../b_linea.txt" gives /p/b_linea.txt.
  fs::path p = nome;
  if (const auto u = percorso_da_uri(nome)) p = *u;
  if (p.is_relative()) p = (s.radice.empty() ? fs::current_path() : s.radice) / p;
  return p.lexically_normal();
}

// {"abbinamenti": {"servizio": "linea", ...}, "tracciato": true, "anteprima": false}
void leggi_impostazioni(sessione_lsp& s, const json& j) {
  // A client with no such settings may answer null: what is already set then stays.
  if (!j.is_object()) return;
  // The settings come either wrapped in a "scenario" member or bare; a reply to
  // workspace/configuration for that section carries the inner object directly.
  const json& x = j.contains("scenario") && j["scenario"].is_object() ? j["scenario"] : j;
  if (x.contains("abbinamenti") && x["abbinamenti"].is_object()) {
    // A given table replaces the old one whole, so a pairing taken out of the settings goes away
    // and {} removes them all. Without the key the old pairings stay; an entry whose value is not
    // a string is skipped.
    s.impostazioni.abbinamenti.clear();
    for (const auto& [servizio, linea] : x["abbinamenti"].items())
      if (linea.is_string()) s.impostazioni.abbinamenti[assoluto(s, servizio)] = assoluto(s, linea.get<std::string>());
  }
  // A missing value or one of another type leaves the setting as it was, here and on the next
  // line.
  if (x.contains("tracciato") && x["tracciato"].is_boolean()) s.impostazioni.con_tracciato = x["tracciato"].get<bool>();
  if (x.contains("anteprima") && x["anteprima"].is_boolean()) s.anteprima_all_apertura = x["anteprima"].get<bool>();
}

// ---- Diagnostics ----

// How to make the editor save CR LF, by the name it gives itself.
std::string come_crlf(const std::string& e) {
  // Plain case-sensitive search inside the name, so "Visual Studio Code" reaches the Code branch.
  // A client that gave no name falls through to the general advice at the end.
  if (e.find("Neovim") != std::string::npos || e.find("vim") != std::string::npos)
    return "in Neovim: :set fileformat=dos e salva";
  if (e.find("Code") != std::string::npos) return "in VS Code: \"files.eol\": \"\\r\\n\", o CRLF nella barra di stato";
  if (e.find("Emacs") != std::string::npos || e.find("eglot") != std::string::npos)
    return "in Emacs: C-x RET f cp1252-dos e salva";
  if (e.find("helix") != std::string::npos) return "in Helix: :line-ending crlf e salva";
  return "imposta nell'editor le fine riga CR LF (Windows) e salva";
}

// The offsets in `x` are bytes of `t`, so `t` must be the text the check ran on; `intervallo_json`
// turns them into lines and characters in the unit agreed at initialize.
json diagnostica_json(const sessione_lsp& s, const diagnostica_lsp& x, const testo_editore& t,
                      const std::map<fs::path, const testo_editore*>& testi) {
  // Severities are LSP's numbers: 1 error, 2 warning, 3 information for any other level.
  json d = {{"range", intervallo_json(t, x.campo, x.campo + x.larghezza, s.unita)},
            {"severity", x.livello == gravita::errore   ? 1
                         : x.livello == gravita::avviso ? 2
                                                        : 3},
            {"source", "scenario"},
            {"message", x.messaggio}};
  // A numeric code wins over the type's name; with neither, the member is left out.
  if (x.codice > 0)
    d["code"] = x.codice;
  else if (!x.tipo.empty())
    d["code"] = x.tipo;
  if (x.tipo == "fine_riga")
    d["message"] = x.messaggio + " (" + come_crlf(s.editore) + "; scenario fmt --ripara ripara il file su disco)";
  json relative = json::array();
  for (const nota_lsp& n : x.note) {
    // A note may point into another file. When its text is not at hand the offset cannot become a
    // line, so the link goes to the top of that file.
    const auto a = testi.find(n.file);
    json luogo = {{"uri", uri_da_percorso(n.file)}};
    if (a != testi.end())
      luogo["range"] = intervallo_json(*a->second, n.campo, n.campo + n.larghezza, s.unita);
    else
      luogo["range"] = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
    // For an open file the editor's own URI is used: one rebuilt from the path may be spelled
    // differently, and the client would not match it with the open document.
    if (const documento_aperto* o = aperto_per_percorso(s.aperti, n.file)) luogo["uri"] = o->uri;
    relative.push_back({{"location", std::move(luogo)}, {"message", n.messaggio}});
  }
  if (!relative.empty()) d["relatedInformation"] = std::move(relative);
  return d;
}

// A file's name as UTF-8 for a message; the URI when it names no file.
std::string nome_documento(const documento_aperto& d) {
  // `u8string` holds char8_t, which does not convert to std::string, hence the copy unit by unit.
  const std::u8string n = d.percorso.filename().u8string();
  return n.empty() ? d.uri : std::string(n.begin(), n.end());
}

// Replaces the stored check of one open document and sends nothing: callers follow it with
// `pubblica`. `uri` must be open, or `at` throws. With a dropped text or an unknown kind, the new
// check holds a single diagnostic saying so, and the old diagnostics go with the old check.
void ricalcola(sessione_lsp& s, const std::string& uri) {
  const documento_aperto& d = s.aperti.at(uri);
  if (!d.perso.empty()) {
    verifica v;
    diagnostica_lsp x;
    x.tipo = "testo_perso";
    x.messaggio = "il server non ha più il testo di questo file (" + d.perso +
                  "): niente diagnostica, formattazione né altro finché l'editor non lo rimanda intero; "
                  "chiudi il file e riaprilo";
    // Filed under the document's own path, for which `pubblica` has a text since the document is
    // open.
    v.per_file[d.percorso].push_back(x);
    s.verifiche[uri] = std::move(v);
    return;
  }
  const std::optional<tipo_sorgente> t = tipo_documento(d, s.impostazioni);
  if (!t) {
    verifica v;
    diagnostica_lsp x;
    x.livello = gravita::avviso;
    x.tipo = "tipo_sconosciuto";
    x.messaggio =
        "non si capisce se è una descrizione della linea o del servizio: chiamala <linea>_linea.txt o "
        "<linea>_<treno>-.txt, o abbinala nelle impostazioni (abbinamenti)";
    v.per_file[d.percorso].push_back(x);
    s.verifiche[uri] = std::move(v);
    return;
  }
  // A service is checked with the open documents at hand, because it is built with its line; a
  // line needs only itself.
  s.verifiche[uri] = *t == tipo_sorgente::servizio ? verifica_servizio(d, s.aperti, s.impostazioni)
                                                   : verifica_linea(d, s.impostazioni);
}

// The documents whose check reads `uri`: itself and, for a line description,
// the open service descriptions built with it.
std::vector<std::string> da_ricalcolare(const sessione_lsp& s, const std::string& uri) {
  // `uri` comes first, and `cambiato` counts on it when it skips the first element.
  std::vector<std::string> v{uri};
  const fs::path& p = s.aperti.at(uri).percorso;
  for (const auto& [altro, d] : s.aperti)
    if (altro != uri && linea_del_servizio(d.percorso, s.impostazioni) == p) v.push_back(altro);
  return v;
}

// At most this many service descriptions of one line are read from the disk.
constexpr size_t massimo_servizi_su_disco = 64;

// The service descriptions `<route>_<train>-.txt` beside the open line
// description `uri` that are not open, each read from the disk and built
// with the line's open text. None for a document that is not a line
// description or whose text the server dropped; a file that cannot be read
// is left out.
void ricalcola_su_disco(sessione_lsp& s, const std::string& uri) {
  // Erased before the tests below, so that an early return leaves no results of an earlier text or
  // kind.
  s.su_disco.erase(uri);
  const documento_aperto& linea = s.aperti.at(uri);
  if (!linea.perso.empty() || linea.percorso.empty() || tipo_documento(linea, s.impostazioni) != tipo_sorgente::linea)
    return;
  std::vector<fs::path> trovati;
  std::error_code e;
  // The error_code forms keep an unreadable directory from throwing: the loop just ends, with what
  // was found so far.
  for (fs::directory_iterator i(linea.percorso.parent_path(), e), fine; !e && i != fine; i.increment(e)) {
    const fs::path& p = i->path();
    std::error_code f;
    // Kept are regular files that belong to this line by name or by the settings, whose names
    // identify them beside it, and that are not open: an open one has its own check in
    // `s.verifiche`. A failed file test counts as not regular.
    if (!i->is_regular_file(f) || linea_del_servizio(p, s.impostazioni) != linea.percorso ||
        !identita_dai_file(linea.percorso, p) || aperto_per_percorso(s.aperti, p))
      continue;
    trovati.push_back(p);
  }
  // Directory order is unspecified. Sorting before the cut keeps the same files each time: of 70
  // services the first 64 by path stay and 6 are left out.
  std::sort(trovati.begin(), trovati.end());
  if (trovati.size() > massimo_servizi_su_disco) trovati.resize(massimo_servizi_su_disco);
  std::map<fs::path, servizio_su_disco> servizi;
  for (const fs::path& p : trovati) {
    documento_aperto d;
    d.uri = uri_da_percorso(p);
    d.percorso = p;
    try {
      d.testo = da_disco(leggi_file(p, limite_sorgente), "");
    } catch (const std::exception&) {
      continue;
    }
    servizi[p].documento = std::move(d);
  }
  // All built with the line's open text at once, when that text is known.
  const documento_aperto* aperta = aperto_per_percorso(s.aperti, linea.percorso);
  // `linea` has its text here, but the lookup goes by path and may find another open document for
  // the same file. If that one was dropped there is no shared text, and the services are checked
  // one by one.
  if (aperta && aperta->perso.empty()) {
    std::vector<const documento_aperto*> documenti;
    // Pointers into the map's nodes, which stay in place as long as the map is not changed before
    // the call below.
    for (const auto& [p, d] : servizi) documenti.push_back(&d.documento);
    std::vector<verifica> v = verifica_servizi(da_verificare(*aperta).byte, linea.percorso, documenti, s.impostazioni);
    // Results come back in the order of `documenti`, which was filled in map order; walking the
    // map again with `k` gives each service its own result.
    size_t k = 0;
    for (auto& [p, d] : servizi) d.esito = std::move(v[k++]);
  } else {
    for (auto& [p, d] : servizi) d.esito = verifica_servizio(d.documento, s.aperti, s.impostazioni);
  }
  // No entry is stored for a line without such services.
  if (!servizi.empty()) s.su_disco[uri] = std::move(servizi);
}

// The open service descriptions `uri_servizi` of the open line description
// `uri`, after a change of it: those it builds are built with its text at
// once (verifica_servizi), the others (dropped texts, documents of another
// kind) each as `ricalcola` checks it.
void ricalcola_servizi(sessione_lsp& s, const std::string& uri, const std::vector<std::string>& uri_servizi) {
  const documento_aperto& linea = s.aperti.at(uri);
  const documento_aperto* aperta = aperto_per_percorso(s.aperti, linea.percorso);
  // The shared build needs a line description whose text is held; otherwise the services all go
  // through `ricalcola`.
  const bool condivisa = aperta && aperta->perso.empty() &&
                         tipo_documento(linea, s.impostazioni) == tipo_sorgente::linea;
  std::vector<std::string> insieme;
  std::vector<const documento_aperto*> documenti;
  for (const std::string& u : uri_servizi) {
    const documento_aperto& d = s.aperti.at(u);
    // The pairing is tested again here, since the shared build is right only for services of this
    // very line.
    if (condivisa && d.perso.empty() && tipo_documento(d, s.impostazioni) == tipo_sorgente::servizio &&
        linea_del_servizio(d.percorso, s.impostazioni) == linea.percorso) {
      // The two vectors grow together, so index k names the same service in both and in the
      // results. The pointers hold because nothing in this loop opens or closes a document.
      insieme.push_back(u);
      documenti.push_back(&d);
    } else {
      ricalcola(s, u);
    }
  }
  // With nothing to share, the line is not built for nothing.
  if (documenti.empty()) return;
  std::vector<verifica> v = verifica_servizi(da_verificare(*aperta).byte, linea.percorso, documenti, s.impostazioni);
  for (size_t k = 0; k < insieme.size(); ++k) s.verifiche[insieme[k]] = std::move(v[k]);
}

// More diagnostics than an editor can show usefully in one file.
constexpr size_t massimo_diagnostiche = 1000;

// Every URI's diagnostics from every check, each once; published where they
// changed, and always for `sempre`.
void pubblica(sessione_lsp& s, std::vector<json>& uscita, const std::set<std::string>& sempre) {
  // The text used to turn offsets into positions, by file. Open documents go in first and
  // `emplace` does not overwrite, so they win over copies read from the disk by a check. The
  // pointers look into `s`, whose documents and checks stay untouched until the end of this
  // function.
  std::map<fs::path, const testo_editore*> testi;
  for (const auto& [uri, d] : s.aperti) testi[d.percorso] = &da_verificare(d);
  // A service opened since its line was checked is published from its own check.
  std::vector<const verifica*> verifiche;
  // Checks of open documents come first: when two checks report the same thing, the first one met
  // is the one shown.
  for (const auto& [uri, v] : s.verifiche) verifiche.push_back(&v);
  for (const auto& [linea, servizi] : s.su_disco)
    for (const auto& [file, d] : servizi)
      if (!aperto_per_percorso(s.aperti, file)) {
        testi.emplace(file, &d.documento.testo);
        verifiche.push_back(&d.esito);
      }
  for (const verifica* v : verifiche)
    for (const sorgente_letta& l : v->sorgenti) testi.emplace(l.file, &l.testo);
  std::map<std::string, json> nuove;
  std::map<std::string, std::set<std::pair<size_t, std::string>>> viste;  // each diagnostic once, by place and words
  // An entry for each open document even with nothing to report, so that one whose last error was
  // corrected gets an empty list below.
  for (const auto& [uri, d] : s.aperti) nuove[uri] = json::array();
  for (const verifica* v : verifiche)
    for (const auto& [file, lista] : v->per_file) {
      const documento_aperto* o = aperto_per_percorso(s.aperti, file);
      const auto t = testi.find(file);
      // Without a text there are no positions to give.
      if (t == testi.end()) continue;
      const std::string dove_uri = o ? o->uri : uri_da_percorso(file);
      json& dove = nuove[dove_uri];
      // Indexing creates a null for a file that is not open, and it must be an array even if
      // nothing is added.
      if (dove.is_null()) dove = json::array();
      for (const diagnostica_lsp& x : lista) {
        // An error in a line description can turn up in its own check and again in the check of
        // each service built with it; same offset and same words count as one. Different messages
        // at the same place are both kept.
        if (!viste[dove_uri].insert({x.campo, x.messaggio}).second) continue;
        // With 1000 entries in the list, the next diagnostic adds a notice as entry 1001; the size
        // is then over the limit, so that diagnostic and the later ones are skipped.
        if (dove.size() == massimo_diagnostiche) {
          dove.push_back({{"range", intervallo_json(*t->second, 0, 0, s.unita)},
                          {"severity", 3},
                          {"source", "scenario"},
                          {"message", "altre diagnostiche non mostrate: scenario check le elenca tutte"}});
        }
        if (dove.size() > massimo_diagnostiche) continue;
        dove.push_back(diagnostica_json(s, x, *t->second, testi));
      }
    }
  // A character without a Windows-1252 byte, in the editor's text.
  for (const auto& [uri, d] : s.aperti)
    for (size_t i = 0; !d.disco && i < d.testo.assenti.size() && i < 100; ++i) {
      // At most the first 100 for a document, and none while its saved copy stands in for the
      // editor's text, since these offsets belong to the editor's text. They are added after the
      // limit above and do not count towards it.
      const carattere_assente& a = d.testo.assenti[i];
      nuove[uri].push_back({{"range", intervallo_json(d.testo, a.byte, a.byte + 1, s.unita)},
                            {"severity", 1},
                            {"source", "scenario"},
                            {"code", "carattere_senza_1252"},
                            {"message", "il carattere «" + a.carattere +
                                            "» non ha un byte in Windows-1252: il file salvato non lo può contenere "
                                            "(qui è letto come «?»)"}});
    }
  // A URI that had diagnostics and has none now, such as a closed document, needs an empty list:
  // the client keeps showing the last one it was sent.
  for (const auto& [uri, vecchie] : s.pubblicate)
    if (!nuove.count(uri)) nuove[uri] = json::array();
  for (auto& [uri, lista] : nuove) {
    const auto p = s.pubblicate.find(uri);
    // The client already shows this very list. Documents in `sempre` are sent anyway, which tells
    // the editor that their new version was checked.
    if (!sempre.count(uri) && p != s.pubblicate.end() && p->second == lista) continue;
    // Nothing was shown and there is nothing to show.
    if (p == s.pubblicate.end() && lista.empty() && !sempre.count(uri)) continue;
    json parametri = {{"uri", uri}, {"diagnostics", lista}};
    // Files that are not open have no version in the editor, so the member is left out for them.
    if (const auto d = s.aperti.find(uri); d != s.aperti.end()) parametri["version"] = d->second.versione;
    uscita.push_back(notifica("textDocument/publishDiagnostics", std::move(parametri)));
    // Only lists with something in them are remembered: a URI missing from `s.pubblicate` means
    // that the client shows nothing for it. The message holds its own copy, so the list can be
    // moved.
    if (lista.empty())
      s.pubblicate.erase(uri);
    else
      s.pubblicate[uri] = std::move(lista);
  }
}

// The common end of opening, changing and saving. The checks are redone first, the document
// itself, then its open services, then those on the disk, so that `pubblica` runs once over a
// complete set; the previews follow.
void cambiato(sessione_lsp& s, const std::string& uri, std::vector<json>& uscita) {
  const std::vector<std::string> v = da_ricalcolare(s, uri);
  ricalcola(s, uri);
  // Without the first element, which is `uri` itself and was just checked.
  ricalcola_servizi(s, uri, {v.begin() + 1, v.end()});
  ricalcola_su_disco(s, uri);
  pubblica(s, uscita, {uri});
  aggiorna_anteprime(s, s.aperti.at(uri).percorso);
}

// For changes that do not belong to one document: new settings can alter both the kind of a
// document and the line a service goes with, so no check is kept. `sempre` is empty, so only lists
// that differ are sent.
void ricalcola_tutti(sessione_lsp& s, std::vector<json>& uscita) {
  for (const auto& [uri, d] : s.aperti) ricalcola(s, uri);
  for (const auto& [uri, d] : s.aperti) ricalcola_su_disco(s, uri);
  pubblica(s, uscita, {});
  for (const auto& [uri, d] : s.aperti) anteprima_all_apertura(s, uri, uscita);
}

// ---- Documents ----

std::string uri_di(const json& p) { return p.at("textDocument").at("uri").get<std::string>(); }

// A missing or mistyped URI throws a json exception and an unopened one a `rifiuto`; `gestisci`
// reports both as invalid parameters. The reference holds until the document is closed.
documento_aperto& aperto(sessione_lsp& s, const json& p) {
  const std::string uri = uri_di(p);
  const auto d = s.aperti.find(uri);
  if (d == s.aperti.end()) throw rifiuto{errore_rpc::parametri_non_validi, "documento non aperto: " + uri};
  return d->second;
}

// Why a text cannot be taken, thrown by the steps that read a change.
struct non_accettato {
  std::string perche;
};

// Throws `non_accettato`, which does not derive from std::exception and has no handler in
// `gestisci`: a caller must catch it. The size is in UTF-8 bytes, where è takes two against one in
// Windows-1252; exactly twice `limite_sorgente` still passes.
void testo_limitato(const std::string& t) {
  if (t.size() > 2 * limite_sorgente)
    throw non_accettato{"un testo di " + std::to_string(t.size()) + " byte, oltre il limite di " +
                        std::to_string(2 * limite_sorgente)};
}

// A null or non-integer version counts as missing.
int64_t versione_di(const json& t, int64_t altrimenti) {
  return t.contains("version") && t["version"].is_number_integer() ? t["version"].get<int64_t>() : altrimenti;
}

// The server's copy of `d` dropped: what it held is no longer the editor's
// text, and nothing is answered from it.
void lascia(documento_aperto& d, const std::string& perche) {
  // `perche` must not be empty: an empty `perso` is what marks a text as held.
  d.testo = da_editore("");
  d.disco.reset();
  d.perso = perche;
}

// `d` must already be in `s.aperti` under its URI, because `cambiato` looks it up there. That call
// also redoes the services built with a dropped line.
void lascia_e_avvisa(sessione_lsp& s, documento_aperto& d, const std::string& perche, std::vector<json>& uscita) {
  lascia(d, perche);
  uscita.push_back(notifica("window/showMessage",
                            {{"type", 1},
                             {"message", "scenario lsp: non ho più il testo di " + nome_documento(d) + " (" + perche +
                                             "): chiudi il file e riaprilo perché l'editor lo rimandi intero"}}));
  cambiato(s, d.uri, uscita);
}

// A message that may have changed any open document was lost: every copy
// still held is dropped.
void lascia_tutti(sessione_lsp& s, const std::string& perche, std::vector<json>& uscita) {
  // Only copies still held are counted: with nothing open, or everything already dropped, the user
  // is not told again.
  size_t lasciati = 0;
  for (auto& [uri, d] : s.aperti)
    if (d.perso.empty()) {
      lascia(d, perche);
      ++lasciati;
    }
  if (lasciati == 0) return;
  uscita.push_back(notifica("window/showMessage",
                            {{"type", 1},
                             {"message", "scenario lsp: " + perche +
                                             ": i testi aperti possono non essere più quelli dell'editor; chiudi i "
                                             "file e riaprili"}}));
  ricalcola_tutti(s, uscita);
}

// An incremental change, in the positions of the text as it stands.
void applica_modifica(std::string& testo, const json& c, unita_posizione u) {
  // Built from the text as it is before this change. Positions in a change refer to the result of
  // the one before it, so this table cannot be shared between changes.
  const testo_editore t = da_editore(testo);
  const json& r = c.at("range");
  // Goes from line and character to an offset in the UTF-8 text, through the place in the
  // converted text and `inizi`. After the è of "è1" the character is 1 in UTF-16 but the offset in
  // `testo` is 2.
  auto utf8_a = [&](const json& q) {
    const json &riga = q.at("line"), &carattere = q.at("character");
    // Negative numbers are refused here because reading them as size_t would turn them into huge
    // ones.
    if (!riga.is_number_integer() || !carattere.is_number_integer() || riga.get<int64_t>() < 0 ||
        carattere.get<int64_t>() < 0)
      throw non_accettato{"una modifica con una posizione non valida"};
    return t.inizi[byte_di(t, {riga.get<size_t>(), carattere.get<size_t>()}, u)];
  };
  // An end before the start is raised to the start: with 5 and 3 nothing is removed and the new
  // text goes in at 5.
  const size_t da = utf8_a(r.at("start")), a = std::max<size_t>(da, utf8_a(r.at("end")));
  testo.replace(da, a - da, c.at("text").get<std::string>());
}

// The text after `cambi`, applied in order to `testo`; nullopt (no text)
// stays so until a change gives the whole text. Throws non_accettato.
std::optional<std::string> dopo_le_modifiche(std::optional<std::string> testo, const json& cambi, unita_posizione u) {
  // `non_accettato` passes through both handlers below, as it is no std::exception, and keeps its
  // own reason. The json handler has to stand first because json::exception derives from
  // std::exception.
  try {
    if (!cambi.is_array()) throw non_accettato{"contentChanges non è un elenco"};
    for (const json& c : cambi) {
      if (!c.is_object()) throw non_accettato{"una modifica che non è un oggetto JSON"};
      // No range means the whole text. Starting from nullopt, the list [range, whole, range] skips
      // the first change, takes the second and applies the third to it.
      if (!c.contains("range"))
        testo = c.at("text").get<std::string>();
      else if (testo)
        applica_modifica(*testo, c, u);
      // Measured after each change, so a long list cannot grow the text far past the limit before
      // it is noticed.
      if (testo) testo_limitato(*testo);
    }
    return testo;
  } catch (const json::exception&) {
    throw non_accettato{"una modifica senza un campo che le serve, o con un campo del tipo sbagliato"};
  } catch (const std::exception&) {
    throw non_accettato{"una modifica che non si è potuta applicare"};
  }
}

// An opening the server cannot take leaves the document open and dropped:
// requests on it are refused rather than answered as if it were unknown.
void apri(sessione_lsp& s, const json& p, std::vector<json>& uscita) {
  const json& t = p.at("textDocument");
  documento_aperto d;
  d.uri = t.at("uri").get<std::string>();
  // A URI that names no file serves as its own path, so that the document's diagnostics still have
  // something to be filed under.
  d.percorso = percorso_da_uri(d.uri).value_or(fs::path(d.uri));
  d.versione = versione_di(t, 0);
  std::string perche;
  // A refusal is only noted here, because the document must enter `s.aperti` before it can be
  // dropped and announced.
  try {
    if (!t.contains("text") || !t["text"].is_string()) throw non_accettato{"un'apertura senza il testo"};
    std::string testo = t["text"].get<std::string>();
    testo_limitato(testo);
    d.testo = da_editore(std::move(testo));
  } catch (const non_accettato& n) {
    perche = n.perche;
  }
  // Copied before `d` is moved away. Opening a URI that is already open replaces its document.
  const std::string uri = d.uri;
  documento_aperto& a = s.aperti[uri] = std::move(d);
  if (!perche.empty()) {
    lascia_e_avvisa(s, a, perche, uscita);
    return;
  }
  cambiato(s, uri, uscita);
  anteprima_all_apertura(s, uri, uscita);
}

// A change the server cannot take drops its copy of the document; so does a
// change that names no document, for every document. Incremental changes to
// a dropped document are not applied: only a whole text brings it back.
void cambia(sessione_lsp& s, const json& p, std::vector<json>& uscita) {
  // Tested by hand, before `aperto` can throw: a change that went to an unknown document must drop
  // the copies held, not just end in the log.
  if (!p.contains("textDocument") || !p["textDocument"].is_object() || !p["textDocument"].contains("uri") ||
      !p["textDocument"]["uri"].is_string()) {
    lascia_tutti(s, "una modifica che non dice a quale documento va", uscita);
    return;
  }
  documento_aperto& d = aperto(s, p);
  // Without a version, the last one plus one.
  d.versione = versione_di(p["textDocument"], d.versione + 1);
  std::optional<std::string> testo;
  // For a dropped document this stays empty, which makes `dopo_le_modifiche` pass over incremental
  // changes.
  if (d.perso.empty()) testo = d.testo.utf8;
  // A null in place of a missing list: it is no array, so it is refused like any other malformed
  // change.
  const json nessuna;
  try {
    testo = dopo_le_modifiche(std::move(testo), p.contains("contentChanges") ? p["contentChanges"] : nessuna, s.unita);
  } catch (const non_accettato& n) {
    lascia_e_avvisa(s, d, n.perche, uscita);
    return;
  }
  if (testo) {
    d.testo = da_editore(std::move(*testo));
    // Reached with a text only, so a whole text sent by the editor ends the dropped state; without
    // one `perso` stays set and the check repeats its diagnostic.
    d.perso.clear();
  }
  // The saved copy is older than what the editor now holds.
  d.disco.reset();
  cambiato(s, d.uri, uscita);
}

// What the build will read is the file on the disk: checked in place of the
// editor's text until the next change.
void salvato(sessione_lsp& s, const json& p, std::vector<json>& uscita) {
  documento_aperto& d = aperto(s, p);
  // The file on the disk is not what a dropped document holds in the editor.
  if (!d.perso.empty()) return;
  try {
    d.disco = da_disco(leggi_file(d.percorso, limite_sorgente), d.testo.utf8);
  } catch (const std::exception&) {
    // Unreadable now: the editor's text stands.
  }
  cambiato(s, d.uri, uscita);
}

void chiudi(sessione_lsp& s, const json& p, std::vector<json>& uscita) {
  // A copy, since the document that owns the string is erased below. The dependents and the line
  // are also read now, while the document can still be looked up.
  const std::string uri = aperto(s, p).uri;
  std::vector<std::string> dipendenti = da_ricalcolare(s, uri);
  const std::optional<fs::path> linea = linea_del_servizio(s.aperti.at(uri).percorso, s.impostazioni);
  s.aperti.erase(uri);
  s.verifiche.erase(uri);
  // The line's unopened services lose their diagnostics with it; a closed
  // service is checked from the disk again beside its open line.
  s.su_disco.erase(uri);
  // These services were built with the open text of the document being closed, so they are checked
  // again without it.
  for (const std::string& u : dipendenti)
    if (u != uri) ricalcola(s, u);
  if (linea)
    if (const documento_aperto* l = aperto_per_percorso(s.aperti, *linea)) ricalcola_su_disco(s, l->uri);
  // The closed URI has no entry of its own any more, so its diagnostics are cleared unless another
  // check still reports on that file.
  pubblica(s, uscita, {});
}

// Gathers what a request handler needs, and refuses when the text was dropped. The result only
// points into `s.aperti` and `s.verifiche`, so it is good until the document is closed or checked
// again.
documento_richiesto richiesto(sessione_lsp& s, const json& p) {
  const documento_aperto& d = aperto(s, p);
  if (!d.perso.empty())
    throw rifiuto{errore_rpc::richiesta_fallita, "non ho più il testo di " + nome_documento(d) + " (" + d.perso +
                                                     "): chiudi il file e riaprilo perché l'editor lo rimandi intero"};
  // A document of unknown kind is answered as a service description. The state stays null when no
  // check is stored.
  documento_richiesto r{&d, tipo_documento(d, s.impostazioni).value_or(tipo_sorgente::servizio), nullptr};
  if (const auto v = s.verifiche.find(d.uri); v != s.verifiche.end()) {
    r.stato = v->second.stato.get();
    r.moto = v->second.moto.get();
  }
  return r;
}

// ---- Life cycle ----

json capacita() {
  // A change kind of 1 asks the client for the whole text each time; `dopo_le_modifiche` takes
  // ranges as well, from a client that sends them.
  return {{"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
          {"hoverProvider", true},
          {"inlayHintProvider", true},
          {"completionProvider", {{"triggerCharacters", json::array()}}},
          {"documentSymbolProvider", true},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"documentFormattingProvider", true},
          {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
          {"codeLensProvider", {{"resolveProvider", false}}},
          {"documentHighlightProvider", true},
          {"executeCommandProvider", {{"commands", {comando_anteprima}}}}};
}

json inizializza(sessione_lsp& s, const json& p) {
  const json c = p.value("capabilities", json::object());
  if (c.contains("general") && c["general"].contains("positionEncodings")) {
    const json& e = c["general"]["positionEncodings"];
    // Taken only when the client lists it; otherwise the session's unit stays. The choice goes
    // back in `positionEncoding`, and both sides must count characters the same way from then on.
    if (e.is_array() && std::find(e.begin(), e.end(), "utf-8") != e.end()) s.unita = unita_posizione::utf8;
  }
  if (p.contains("clientInfo") && p["clientInfo"].is_object()) s.editore = p["clientInfo"].value("name", "");
  const json d = c.value("textDocument", json::object());
  if (d.contains("completion") && d["completion"].contains("completionItem"))
    s.frammenti = d["completion"]["completionItem"].value("snippetSupport", false);
  s.chiede_configurazione = c.contains("workspace") && c["workspace"].value("configuration", false);
  if (c.contains("window") && c["window"].is_object() && c["window"].contains("showDocument") &&
      c["window"]["showDocument"].is_object())
    s.mostra_documenti = c["window"]["showDocument"].value("support", false);
  // Set before the settings are read, because relative names in the pairings are resolved against
  // it.
  if (p.contains("rootUri") && p["rootUri"].is_string())
    s.radice = percorso_da_uri(p["rootUri"].get<std::string>()).value_or(fs::path());
  if (p.contains("initializationOptions")) leggi_impostazioni(s, p["initializationOptions"]);
  // Set after the steps that can throw on malformed parameters, so a failed initialize can be sent
  // again.
  s.inizializzata = true;
  json r = capacita();
  r["positionEncoding"] = s.unita == unita_posizione::utf8 ? "utf-8" : "utf-16";
  return {{"capabilities", r}, {"serverInfo", {{"name", "scenario lsp"}, {"version", versione_progetto()}}}};
}

void chiedi_configurazione(sessione_lsp& s, std::vector<json>& uscita) {
  if (!s.chiede_configurazione) return;
  // The server numbers its own requests. The id is remembered so that `risposta_del_client` can
  // recognise the reply.
  const int64_t id = s.prossima_richiesta++;
  s.richieste_configurazione.insert(id);
  uscita.push_back({{"jsonrpc", "2.0"},
                    {"id", id},
                    {"method", "workspace/configuration"},
                    {"params", {{"items", json::array({{{"section", "scenario"}}})}}}});
}

// A response of the client to one of our requests.
void risposta_del_client(sessione_lsp& s, const json& m, std::vector<json>& uscita) {
  // Erasing doubles as the lookup: an unknown id, or a second reply to the same one, erases
  // nothing and is ignored.
  if (!m["id"].is_number_integer() || !s.richieste_configurazione.erase(m["id"].get<int64_t>())) return;
  if (m.contains("result") && m["result"].is_array() && !m["result"].empty()) {
    // The reply holds one value for each item asked for, and one was asked for. An error reply has
    // no result and leaves the settings alone.
    leggi_impostazioni(s, m["result"][0]);
    ricalcola_tutti(s, uscita);
  }
}

// ---- Dispatch ----

json risposta(const json& id, json risultato) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(risultato)}};
}

// The cursor's place told to the previews, for a request that carries one.
void segui_cursore(sessione_lsp& s, const json& p) {
  // Anything missing means no news of the cursor, not an error.
  if (p.contains("textDocument") && p["textDocument"].is_object() && p["textDocument"].contains("uri") &&
      p["textDocument"]["uri"].is_string() && p.contains("position"))
    cursore_anteprime(s, p["textDocument"]["uri"].get<std::string>(), p["position"]);
}

// Returns the bare result, which the caller wraps in a response, and throws `rifiuto` for an
// error. What goes into `uscita` here is sent after that response.
json richiesta(sessione_lsp& s, const std::string& metodo, const json& p, std::vector<json>& uscita) {
  if (metodo == "textDocument/hover") {
    segui_cursore(s, p);
    return risposta_hover(s, richiesto(s, p), p);
  }
  if (metodo == "textDocument/documentHighlight") {
    // Called for its refusals alone. The answer has no highlights: the request serves to carry the
    // cursor's place to the previews.
    richiesto(s, p);
    segui_cursore(s, p);
    return json::array();
  }
  if (metodo == "textDocument/codeLens") return lenti_anteprima(richiesto(s, p).d->uri);
  if (metodo == "workspace/executeCommand") {
    if (p.value("command", "") != comando_anteprima)
      throw rifiuto{errore_rpc::parametri_non_validi, "comando sconosciuto: " + p.value("command", "")};
    // A preview that cannot start becomes a failed request with the reason in its message.
    try {
      return esegui_anteprima(s, p.value("arguments", json::array()), uscita);
    } catch (const guasto_esecuzione& g) {
      throw rifiuto{errore_rpc::richiesta_fallita, std::string("anteprima non avviata: ") + g.what()};
    }
  }
  if (metodo == "textDocument/inlayHint") return risposta_suggerimenti(s, richiesto(s, p), p);
  if (metodo == "textDocument/completion") return risposta_completamento(s, richiesto(s, p), p);
  if (metodo == "textDocument/documentSymbol") return risposta_simboli(s, richiesto(s, p));
  if (metodo == "textDocument/definition") return risposta_collegati(s, richiesto(s, p), p, false);
  if (metodo == "textDocument/references") return risposta_collegati(s, richiesto(s, p), p, true);
  if (metodo == "textDocument/codeAction") return risposta_azioni(s, richiesto(s, p), p);
  if (metodo == "textDocument/formatting") {
    // No result means a character has no Windows-1252 byte; the request then fails with an
    // explanation instead of returning edits.
    if (auto f = risposta_formattazione(s, richiesto(s, p))) return *f;
    throw rifiuto{errore_rpc::richiesta_fallita,
                  "il testo ha caratteri senza un byte in Windows-1252: toglili prima di formattare"};
  }
  throw rifiuto{errore_rpc::metodo_sconosciuto, "metodo sconosciuto: " + metodo};
}

void notificazione(sessione_lsp& s, const std::string& metodo, const json& p, std::vector<json>& uscita) {
  if (metodo == "initialized")
    chiedi_configurazione(s, uscita);
  else if (metodo == "exit") {
    // Handled ahead of the state test below, so exit works before initialize and after shutdown.
    // The status is 0 only if shutdown came first.
    s.finita = true;
    s.stato_uscita = s.chiusa ? 0 : 1;
  } else if (!s.inizializzata || s.chiusa)
    return;
  else if (metodo == "textDocument/didOpen")
    apri(s, p, uscita);
  else if (metodo == "textDocument/didChange")
    cambia(s, p, uscita);
  else if (metodo == "textDocument/didSave")
    salvato(s, p, uscita);
  else if (metodo == "textDocument/didClose")
    chiudi(s, p, uscita);
  else if (metodo == "$/scenario/cursore")
    segui_cursore(s, p);
  else if (metodo == "workspace/didChangeConfiguration") {
    // Some clients send the new settings along and others only say that they changed; for the
    // latter they are asked for, if the client can answer.
    if (p.contains("settings") && p["settings"].is_object() && !p["settings"].empty()) {
      leggi_impostazioni(s, p["settings"]);
      ricalcola_tutti(s, uscita);
    } else {
      chiedi_configurazione(s, uscita);
    }
  }
}

void gestisci_messaggio(sessione_lsp& s, const json& m, std::vector<json>& uscita) {
  // A JSON-RPC batch is an array and is refused here too.
  if (!m.is_object()) throw rifiuto{errore_rpc::richiesta_non_valida, "il messaggio non è un oggetto JSON"};
  // An id that is null or a fraction counts as none, so a message with a method is then treated as
  // a notification.
  const bool ha_id = m.contains("id") && (m["id"].is_number_integer() || m["id"].is_string());
  if (!m.contains("method")) {
    // An id without a method marks a response to one of the server's own requests.
    if (ha_id) risposta_del_client(s, m, uscita);
    return;
  }
  if (!m["method"].is_string()) throw rifiuto{errore_rpc::richiesta_non_valida, "«method» non è un testo"};
  const std::string metodo = m["method"].get<std::string>();
  const json p = m.value("params", json::object());
  if (!ha_id) {
    notificazione(s, metodo, p, uscita);
    return;
  }
  const json& id = m["id"];
  if (metodo == "initialize") {
    if (s.inizializzata) throw rifiuto{errore_rpc::richiesta_non_valida, "initialize ripetuto"};
    uscita.push_back(risposta(id, inizializza(s, p)));
  } else if (!s.inizializzata) {
    throw rifiuto{errore_rpc::non_inizializzato, "il server attende initialize"};
  } else if (s.chiusa) {
    throw rifiuto{errore_rpc::richiesta_non_valida, "il server è chiuso: attende exit"};
  } else if (metodo == "shutdown") {
    s.chiusa = true;
    uscita.push_back(risposta(id, nullptr));
  } else {
    // Messages produced while answering are held back so that the response goes out first. If the
    // request throws, they are dropped with it.
    std::vector<json> dopo;
    uscita.push_back(risposta(id, richiesta(s, metodo, p, dopo)));
    uscita.insert(uscita.end(), dopo.begin(), dopo.end());
  }
}

// A notification gets no response: what went wrong goes to the client's log.
void rispondi_errore(std::vector<json>& uscita, bool notifica_sola, const json& id, int codice,
                     const std::string& messaggio) {
  if (notifica_sola)
    uscita.push_back(notifica("window/logMessage", {{"type", 1}, {"message", "scenario lsp: " + messaggio}}));
  else
    uscita.push_back(risposta_errore(id, codice, messaggio));
}

}  // namespace

json risposta_errore(const json& id, int codice, const std::string& messaggio) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", codice}, {"message", messaggio}}}};
}

// Also for callers that could not even obtain a body. The id is null because it cannot be known,
// and the texts are dropped because the lost message may have been a change to one of them.
void messaggio_illeggibile(sessione_lsp& s, const std::string& errore, std::vector<json>& uscita) {
  uscita.push_back(risposta_errore(nullptr, errore_rpc::analisi, errore));
  lascia_tutti(s, "un messaggio dell'editor non si è potuto leggere", uscita);
}

void gestisci(sessione_lsp& s, const std::string& corpo, std::vector<json>& uscita) {
  json m;
  try {
    m = json::parse(corpo);
  } catch (const json::exception& e) {
    messaggio_illeggibile(s, std::string("JSON non valido: ") + e.what(), uscita);
    return;
  }
  // Worked out before the dispatch, because the handlers below need the id after a throw.
  const bool ha_id = m.is_object() && m.contains("id") && (m["id"].is_number_integer() || m["id"].is_string());
  const json id = ha_id ? m["id"] : json(nullptr);
  // A message that is not an object or has no method is not a notification: its error goes back as
  // a response, with a null id if it had none.
  const bool notifica_sola = m.is_object() && m.contains("method") && !ha_id;
  // The mark to return to on failure. If 2 messages were waiting and the handler added 3 before
  // throwing, the list is cut back to 2 and then gets the one error.
  const size_t prima = uscita.size();
  try {
    gestisci_messaggio(s, m, uscita);
    return;
  } catch (const rifiuto& r) {
    uscita.resize(prima);
    rispondi_errore(uscita, notifica_sola, id, r.codice, r.messaggio);
  } catch (const json::exception& e) {
    // Wrong or missing members, thrown by `at`, `get` or `value` inside the handlers, end up here.
    // This handler must precede the general one, which would report them as internal errors.
    uscita.resize(prima);
    rispondi_errore(uscita, notifica_sola, id, errore_rpc::parametri_non_validi,
                    std::string("parametri non validi: ") + e.what());
  } catch (const std::exception& e) {
    uscita.resize(prima);
    rispondi_errore(uscita, notifica_sola, id, errore_rpc::interno, std::string("errore interno: ") + e.what());
  }
}

// `scenario lsp` driven as an editor drives it: JSON-RPC messages on its
// standard input, its answers read back from its standard output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/codifica_testo.h"
#include "core/file_nuovo.h"
#include "documents/documenti.h"
#include "documents/scrivi_documento.h"
#include "test_support/esegui_prova.h"
#include "formatter/formato_canonico.h"
#include "scenario/lsp/documenti_aperti.h"
#include "scenario/lsp/protocollo.h"
#include "test_support/cartella_prova.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The diagnostics of the embedded service when nothing is wrong with it: the
// timetable's one note (information), its first pair of stations being
// impossible at the speed limits.
bool solo_la_nota_dell_orario(const json& d) {
  return d.size() == 1 && d[0]["severity"] == 3 && d[0]["code"] == "orario_impossibile";
}

struct uscita_server {
  int stato = -1;
  std::vector<json> messaggi;
  std::string errori;  // what the reader of the output could not frame
};

// Runs `scenario lsp` on `ingresso` (bytes as they go on the wire).
uscita_server esegui_lsp(const fs::path& cartella, const std::string& ingresso) {
  const fs::path in = cartella / ".ingresso";
  scrivi_file_nuovo(in, ingresso);
  const risposta_comando r = esegui_scenario(cartella, {"lsp"}, in);
  fs::remove(in);
  uscita_server u;
  u.stato = r.stato;
  lettore_messaggi l;
  l.aggiungi(r.uscita);
  for (estratto e = l.prossimo(); e.esito != esito_lettura::incompleto; e = l.prossimo()) {
    if (e.esito == esito_lettura::errore)
      u.errori += e.errore + "\n";
    else
      u.messaggi.push_back(json::parse(e.corpo));
  }
  return u;
}

json richiesta(int id, const std::string& metodo, json parametri) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", metodo}, {"params", std::move(parametri)}};
}
json notifica(const std::string& metodo, json parametri) {
  return {{"jsonrpc", "2.0"}, {"method", metodo}, {"params", std::move(parametri)}};
}

const json* risposta(const uscita_server& u, int id) {
  for (const json& m : u.messaggi)
    if (m.contains("id") && m["id"] == id && !m.contains("method")) return &m;
  return nullptr;
}

// The diagnostics published last for `uri` (for its version `versione`, when given).
json diagnostiche(const uscita_server& u, const std::string& uri, int versione = -1) {
  json d;
  for (const json& m : u.messaggi)
    if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"].value("uri", "") == uri &&
        (versione < 0 || m["params"].value("version", -1) == versione))
      d = m["params"];
  return d;
}

json documento(const std::string& uri) { return {{"textDocument", {{"uri", uri}}}}; }
json al_posto(const std::string& uri, int riga, int carattere) {
  json p = documento(uri);
  p["position"] = {{"line", riga}, {"character", carattere}};
  return p;
}
json apertura(const std::string& uri, const std::string& testo_1252) {
  return notifica("textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", uri}, {"languageId", "scenario"}, {"version", 1}, {"text", utf8_da_1252(testo_1252)}}}});
}
json cambio(const std::string& uri, int versione, const std::string& testo_1252) {
  return notifica("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", versione}}},
                                             {"contentChanges", json::array({{{"text", utf8_da_1252(testo_1252)}}})}});
}

std::string in_ingresso(const std::vector<json>& messaggi) {
  std::string t;
  for (const json& m : messaggi) t += incornicia(m);
  return t;
}

std::string sostituisci(std::string t, const std::string& da, const std::string& a) {
  const size_t i = t.find(da);
  return i == std::string::npos ? "(" + da + " non trovato)" : t.replace(i, da.size(), a);
}

const json inizio = richiesta(1, "initialize", {{"capabilities", json::object()}, {"processId", nullptr}});
const json fine_sessione[] = {richiesta(99, "shutdown", nullptr), notifica("exit", nullptr)};

struct sorgenti_incorporate {
  cartella_prova c;
  std::string linea = testo_documento(righe_linea());
  std::string servizio = testo_documento(righe_treno());
  std::string uri_linea = uri_da_percorso(c.percorso / "Corvignasco_Tirlo_linea.txt");
  std::string uri_servizio = uri_da_percorso(c.percorso / "Corvignasco_Tirlo_2604-.txt");
};

TEST(ComandoLsp, UnaSessioneSulleSorgentiIncorporate) {
  sorgenti_incorporate s;
  // A signal inside the station ROSDINA (13650 to 14150 m), and a
  // restriction spaced as an author might write it.
  const std::string canonico =
      forma_canonica(sostituisci(s.servizio, "segnale,   14350,", "segnale,   14000,"), tipo_sorgente::servizio);
  const std::string servizio = sostituisci(canonico, "rallentamento, 10200,", "rallentamento,10200,");
  const std::string sbagliato = sostituisci(servizio, "segnale,   2800,", "segnale,  +2800,");
  std::vector<json> m = {inizio, notifica("initialized", json::object()), apertura(s.uri_linea, s.linea),
                         apertura(s.uri_servizio, servizio)};
  m.push_back(richiesta(2, "textDocument/formatting", documento(s.uri_servizio)));
  m.push_back(cambio(s.uri_servizio, 2, sbagliato));
  m.push_back(richiesta(3, "textDocument/hover", al_posto(s.uri_servizio, 52, 12)));
  m.push_back(richiesta(4, "textDocument/hover", al_posto(s.uri_servizio, 56, 2)));
  json suggerimenti = documento(s.uri_servizio);
  suggerimenti["range"] = {{"start", {{"line", 52}, {"character", 0}}}, {"end", {{"line", 53}, {"character", 0}}}};
  m.push_back(richiesta(5, "textDocument/inlayHint", suggerimenti));
  m.push_back(richiesta(6, "textDocument/completion", al_posto(s.uri_servizio, 93, 0)));
  m.push_back(richiesta(7, "textDocument/documentSymbol", documento(s.uri_servizio)));
  m.push_back(richiesta(8, "textDocument/definition", al_posto(s.uri_servizio, 57, 3)));
  m.push_back(richiesta(9, "textDocument/definition", al_posto(s.uri_servizio, 48, 3)));
  json azioni = suggerimenti;
  azioni["range"] = {{"start", {{"line", 51}, {"character", 10}}}, {"end", {{"line", 51}, {"character", 10}}}};
  azioni["context"] = {{"diagnostics", json::array()}};
  m.push_back(richiesta(10, "textDocument/codeAction", azioni));
  m.push_back(richiesta(11, "textDocument/hover", al_posto(s.uri_linea, 1, 1)));
  m.push_back(richiesta(12, "textDocument/hover", al_posto(s.uri_servizio, 27, 12)));
  json riferimenti = al_posto(s.uri_servizio, 27, 3);
  riferimenti["context"] = {{"includeDeclaration", true}};
  m.push_back(richiesta(13, "textDocument/references", riferimenti));
  m.push_back(richiesta(14, "textDocument/hover", al_posto(s.uri_linea, 52, 19)));  // pendenza,  1500,   -5
  // A signal in the cell of the station ROSDINA: code 16, with the station as related information.
  m.push_back(cambio(s.uri_servizio, 3, sostituisci(servizio, "segnale,  14000,", "segnale,  14050,")));
  for (const json& f : fine_sessione) m.push_back(f);
  const uscita_server u = esegui_lsp(s.c.percorso, in_ingresso(m));
  ASSERT_EQ(u.stato, 0);
  EXPECT_EQ(u.errori, "");

  const json* init = risposta(u, 1);
  ASSERT_TRUE(init);
  EXPECT_EQ((*init)["result"]["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_TRUE((*init)["result"]["capabilities"]["textDocumentSync"]["openClose"].get<bool>());

  // Opened, both sources build without an error or a warning; the service
  // description has the timetable's one note, CORVIGNASCO to ROSDINA, as
  // information.
  bool vuote_all_apertura = false;
  for (const json& x : u.messaggi)
    if (x.value("method", "") == "textDocument/publishDiagnostics" && x["params"]["uri"] == s.uri_servizio) {
      const json& d = x["params"]["diagnostics"];
      vuote_all_apertura = d.size() == 1 && d[0]["code"] == "orario_impossibile" && d[0]["severity"] == 3 &&
                           d[0]["range"]["start"]["line"] == 27 && x["params"]["version"] == 1;
      break;
    }
  EXPECT_TRUE(vuote_all_apertura);
  EXPECT_TRUE(diagnostiche(u, s.uri_linea)["diagnostics"].empty());

  // Formatting puts only the restriction back in columns.
  const json& f = (*risposta(u, 2))["result"];
  ASSERT_EQ(f.size(), 1u) << f;
  EXPECT_EQ(f[0]["range"]["start"], json({{"line", 48}, {"character", 0}}));
  EXPECT_EQ(f[0]["range"]["end"], json({{"line", 49}, {"character", 0}}));
  EXPECT_EQ(f[0]["newText"], "rallentamento, 10200, 50, 400, 0, 1, 0\r\n");

  // The mistake: code 25 on the field, at version 2.
  const json d = diagnostiche(u, s.uri_servizio, 2);
  ASSERT_EQ(d["diagnostics"].size(), 1u) << d;
  EXPECT_EQ(d["diagnostics"][0]["code"], 25);
  EXPECT_EQ(d["diagnostics"][0]["severity"], 1);
  EXPECT_EQ(d["diagnostics"][0]["range"],
            json({{"start", {{"line", 51}, {"character", 10}}}, {"end", {{"line", 51}, {"character", 15}}}}));

  const std::string posizione = (*risposta(u, 3))["result"]["contents"]["value"];
  EXPECT_NE(posizione.find("`posizione`"), std::string::npos) << posizione;
  EXPECT_NE(posizione.find("letto: 5200 → cella 105, km 3+700"), std::string::npos) << posizione;
  // The gradient as written, its sign left to the simulator as the guide says.
  const std::string pendenza = (*risposta(u, 14))["result"]["contents"]["value"];
  EXPECT_NE(pendenza.find("-5 ‰ (quale segno sia la salita lo decide il simulatore); nella cella 95"),
            std::string::npos)
      << pendenza;
  const std::string parola = (*risposta(u, 4))["result"]["contents"]["value"];
  EXPECT_NE(parola.find("11 campi"), std::string::npos) << parola;
  EXPECT_NE(parola.find("`tempo`"), std::string::npos) << parola;

  const json& nomi = (*risposta(u, 5))["result"];
  ASSERT_EQ(nomi.size(), 11u) << nomi;
  EXPECT_EQ(nomi[0]["label"], "posizione:");
  EXPECT_EQ(nomi[0]["position"], json({{"line", 52}, {"character", 11}}));
  EXPECT_EQ(nomi[10]["label"], "tempo:");

  const json& voci = (*risposta(u, 6))["result"]["items"];
  const auto segnale = std::find_if(voci.begin(), voci.end(), [](const json& v) { return v["label"] == "segnale"; });
  ASSERT_NE(segnale, voci.end()) << voci;
  EXPECT_EQ((*segnale)["insertTextFormat"], 1);  // the client offered no snippets
  EXPECT_EQ((*segnale)["insertText"], "segnale");

  const json& simboli = (*risposta(u, 7))["result"];
  ASSERT_FALSE(simboli.empty());
  EXPECT_EQ(simboli[0]["name"], "CORVIGNASCO");

  // From the signal at 14000 m to ROSDINA; from the restriction at 10200 m
  // to the signal at 9800 m, inside its window from 9000 to 10600 m.
  const json& stazione = (*risposta(u, 8))["result"];
  ASSERT_EQ(stazione.size(), 1u) << stazione;
  EXPECT_EQ(stazione[0]["range"]["start"], json({{"line", 27}, {"character", 0}}));
  const json& segnali = (*risposta(u, 9))["result"];
  ASSERT_EQ(segnali.size(), 1u) << segnali;
  EXPECT_EQ(segnali[0]["range"]["start"], json({{"line", 54}, {"character", 0}}));

  const json& mende = (*risposta(u, 10))["result"];
  ASSERT_EQ(mende.size(), 1u) << mende;
  const json modifica = mende[0]["edit"]["changes"][s.uri_servizio][0];
  EXPECT_EQ(modifica["newText"], "");
  EXPECT_EQ(modifica["range"]["start"]["character"], 10);
  EXPECT_EQ(modifica["range"]["end"]["character"], 11);

  const std::string lunghezza = (*risposta(u, 11))["result"]["contents"]["value"];
  EXPECT_NE(lunghezza.find("lunghezza del percorso"), std::string::npos) << lunghezza;
  const std::string stazione_rosdina = (*risposta(u, 12))["result"]["contents"]["value"];
  EXPECT_NE(stazione_rosdina.find("stazione n. 3: da 13650 a 14150 m, cella della stazione 282"), std::string::npos)
      << stazione_rosdina;
  // The station itself, then the signal inside it.
  const json& dentro = (*risposta(u, 13))["result"];
  ASSERT_EQ(dentro.size(), 2u) << dentro;
  EXPECT_EQ(dentro[0]["range"]["start"]["line"], 27);
  EXPECT_EQ(dentro[1]["range"]["start"]["line"], 57);

  const json c = diagnostiche(u, s.uri_servizio)["diagnostics"];
  ASSERT_EQ(c.size(), 1u) << c;
  EXPECT_EQ(c[0]["code"], 16);
  EXPECT_EQ(c[0]["range"]["start"], json({{"line", 57}, {"character", 10}}));
  ASSERT_EQ(c[0]["relatedInformation"].size(), 1u) << c;
  EXPECT_EQ(c[0]["relatedInformation"][0]["location"]["uri"], s.uri_servizio);
  EXPECT_EQ(c[0]["relatedInformation"][0]["location"]["range"],
            json({{"start", {{"line", 27}, {"character", 0}}}, {"end", {{"line", 27}, {"character", 8}}}}));

  EXPECT_TRUE((*risposta(u, 99))["result"].is_null());
}

// Malformed messages get a JSON-RPC error, and the server goes on to answer
// the next one.
TEST(ComandoLsp, MessaggiErratiRicevonoUnErrore) {
  cartella_prova c;
  const std::string mai_aperto = uri_da_percorso(c.percorso / "mai_aperto_linea.txt");
  const struct {
    std::string byte;
    int id;  // of the error response; 0 for null
    int codice;
  } casi[] = {
      {"Content-Type: x\r\n\r\n", 0, -32700},              // no Content-Length
      {"Content-Length: dieci\r\n\r\n", 0, -32700},        // not a number
      {"Content-Length: 99999999999\r\n\r\n", 0, -32700},  // beyond the limit
      {"Content-Length: 5\r\n\r\n{\"id\"", 0, -32700},     // not JSON
      {incornicia(json::array({1, 2})), 0, -32600},        // not an object
      {incornicia(richiesta(2, "textDocument/hover", al_posto(mai_aperto, 0, 0))), 2, -32002},
      {incornicia(inizio), -1, 0},
      {incornicia(richiesta(3, "metodo/inesistente", json::object())), 3, -32601},
      {incornicia(richiesta(4, "textDocument/hover", al_posto(mai_aperto, 0, 0))), 4, -32602},
      {incornicia(richiesta(5, "textDocument/hover", {{"textDocument", 7}})), 5, -32602},
  };
  std::string ingresso;
  for (const auto& k : casi) ingresso += k.byte;
  for (const json& f : fine_sessione) ingresso += incornicia(f);
  const uscita_server u = esegui_lsp(c.percorso, ingresso);
  EXPECT_EQ(u.stato, 0);
  std::vector<json> errori;
  for (const json& m : u.messaggi)
    if (m.contains("error")) errori.push_back(m);
  size_t i = 0;
  for (const auto& k : casi) {
    if (k.id < 0) continue;
    ASSERT_LT(i, errori.size()) << k.byte;
    EXPECT_EQ(errori[i]["error"]["code"], k.codice) << k.byte;
    EXPECT_EQ(errori[i]["id"], k.id == 0 ? json(nullptr) : json(k.id)) << k.byte;
    EXPECT_FALSE(errori[i]["error"]["message"].get<std::string>().empty());
    ++i;
  }
  EXPECT_EQ(i, errori.size());
  ASSERT_TRUE(risposta(u, 99));
  EXPECT_TRUE((*risposta(u, 99))["result"].is_null());
}

// Which sources a check reads: a line description alone, a service
// description whose line description is only on the disk, one with none,
// the editor's UTF-8 positions and a character Windows-1252 lacks, and on
// saving the bytes of the disk.
TEST(ComandoLsp, AbbinamentoCodificaESalvataggio) {
  sorgenti_incorporate s;
  const std::string linea_rotta = sostituisci(s.linea, "pendenza,  1500,", "pendenza,  1.500,");
  scrivi_file_nuovo(s.c.percorso / "Corvignasco_Tirlo_linea.txt", s.linea);
  const std::string altro = uri_da_percorso(s.c.percorso / "Altro_1_linea.txt");
  const std::string orfano = uri_da_percorso(s.c.percorso / "Nessuna_7-.txt");
  json init = inizio;
  init["params"]["capabilities"]["general"]["positionEncodings"] = {"utf-8", "utf-16"};
  init["params"]["clientInfo"] = {{"name", "Neovim"}, {"version", "0.7.2"}};
  // The service description on the disk with LF line ends, as an editor set to them saves it.
  std::string lf = s.servizio;
  for (size_t i = lf.find("\r\n"); i != std::string::npos; i = lf.find("\r\n", i)) lf.erase(i, 1);
  scrivi_file_nuovo(s.c.percorso / "Corvignasco_Tirlo_2604-.txt", lf);
  const std::string con_euro = sostituisci(s.servizio, "CORVIGNASCO", "CORVIGNASCO \x80 \xe8");
  std::vector<json> m = {init, apertura(altro, linea_rotta), apertura(orfano, s.servizio),
                         apertura(s.uri_servizio, con_euro)};
  json e = cambio(s.uri_servizio, 2, "");
  e["params"]["contentChanges"][0]["text"] = utf8_da_1252(con_euro) + "\xf0\x9f\x9a\x82\r\n";
  m.push_back(e);
  m.push_back(notifica("textDocument/didSave", documento(s.uri_servizio)));
  for (const json& f : fine_sessione) m.push_back(f);
  const uscita_server u = esegui_lsp(s.c.percorso, in_ingresso(m));
  ASSERT_EQ(u.stato, 0);
  EXPECT_EQ((*risposta(u, 1))["result"]["capabilities"]["positionEncoding"], "utf-8");

  // The line description alone: its own mistake only, no missing service.
  const json la = diagnostiche(u, altro)["diagnostics"];
  ASSERT_EQ(la.size(), 1u) << la;
  EXPECT_EQ(la[0]["code"], 25);
  EXPECT_NE(la[0]["message"].get<std::string>().find("togli il punto delle migliaia"), std::string::npos);

  const json o = diagnostiche(u, orfano)["diagnostics"];
  ASSERT_EQ(o.size(), 1u) << o;
  EXPECT_NE(o[0]["message"].get<std::string>().find("Nessuna_linea.txt"), std::string::npos) << o;

  // Before saving: the train emoji has no Windows-1252 byte; positions in
  // UTF-8 bytes ("€" and "è" take 3 and 2).
  // The timetable's note of the tool's sources stands apart.
  json prima;
  for (const json& x : u.messaggi)
    if (x.value("method", "") == "textDocument/publishDiagnostics" && x["params"]["uri"] == s.uri_servizio &&
        x["params"]["version"] == 2 && prima.is_null()) {
      prima = json::array();
      for (const json& d : x["params"]["diagnostics"])
        if (d["code"] != "orario_impossibile") prima.push_back(d);
    }
  ASSERT_EQ(prima.size(), 1u) << prima;
  EXPECT_EQ(prima[0]["code"], "carattere_senza_1252");
  EXPECT_EQ(prima[0]["range"]["start"], json({{"line", 93}, {"character", 0}}));
  EXPECT_EQ(prima[0]["range"]["end"], json({{"line", 93}, {"character", 4}}));

  // Saved: the disk's LF line ends are what the build reads, and the
  // warning says how to set this editor to CR LF.
  const json dopo = diagnostiche(u, s.uri_servizio)["diagnostics"];
  const auto fine_riga = std::find_if(dopo.begin(), dopo.end(), [](const json& x) { return x["code"] == "fine_riga"; });
  ASSERT_NE(fine_riga, dopo.end()) << dopo;
  EXPECT_NE((*fine_riga)["message"].get<std::string>().find(":set fileformat=dos"), std::string::npos);
}

// Files named otherwise, paired by the settings the server asks for; and
// the keyword a warning suggests, as a quick fix.
TEST(ComandoLsp, AbbinamentoDalleImpostazioniEParolaSuggerita) {
  sorgenti_incorporate s;
  const std::string rete = uri_da_percorso(s.c.percorso / "rete.txt");
  const std::string treno = uri_da_percorso(s.c.percorso / "treno.txt");
  json init = inizio;
  init["params"]["rootUri"] = uri_da_percorso(s.c.percorso);
  init["params"]["capabilities"]["workspace"]["configuration"] = true;
  init["params"]["capabilities"]["textDocument"]["completion"]["completionItem"]["snippetSupport"] = true;
  const json impostazioni = {
      {"jsonrpc", "2.0"}, {"id", 1}, {"result", json::array({{{"abbinamenti", {{"treno.txt", "rete.txt"}}}}})}};
  json azioni = documento(treno);
  azioni["range"] = {{"start", {{"line", 52}, {"character", 2}}}, {"end", {{"line", 52}, {"character", 2}}}};
  std::vector<json> m = {init,
                         notifica("initialized", json::object()),
                         impostazioni,
                         apertura(rete, s.linea),
                         apertura(treno, sostituisci(s.servizio, "segnale,    5200", "segnalle,    5200")),
                         richiesta(2, "textDocument/codeAction", azioni),
                         richiesta(3, "textDocument/completion", al_posto(rete, 1, 0)),
                         richiesta(4, "textDocument/completion", al_posto(rete, 60, 0))};
  // A shorter route puts the line's later records beyond its end: the open
  // service description is checked again, and shows the line's error.
  m.push_back(cambio(rete, 2, sostituisci(s.linea, "lunghezza percorso,    103000", "lunghezza percorso,    10000")));
  for (const json& f : fine_sessione) m.push_back(f);
  const uscita_server u = esegui_lsp(s.c.percorso, in_ingresso(m));
  ASSERT_EQ(u.stato, 0);
  const bool chiesta = std::any_of(u.messaggi.begin(), u.messaggi.end(), [](const json& x) {
    return x.value("method", "") == "workspace/configuration" && x["params"]["items"][0]["section"] == "scenario";
  });
  EXPECT_TRUE(chiesta);
  EXPECT_TRUE(diagnostiche(u, rete, 1)["diagnostics"].empty());
  const json d = diagnostiche(u, treno, 1)["diagnostics"];
  ASSERT_FALSE(d.empty());
  EXPECT_TRUE(std::any_of(d.begin(), d.end(), [](const json& x) { return x["code"] == "parola_sconosciuta"; })) << d;
  const json& a = (*risposta(u, 2))["result"];
  const auto scrivi = std::find_if(a.begin(), a.end(), [](const json& x) { return x["title"] == "scrivi «segnale»"; });
  ASSERT_NE(scrivi, a.end()) << a;
  const json modifica = (*scrivi)["edit"]["changes"][treno][0];
  EXPECT_EQ(modifica["newText"], "segnale");
  EXPECT_EQ(modifica["range"],
            json({{"start", {{"line", 52}, {"character", 0}}}, {"end", {{"line", 52}, {"character", 8}}}}));

  // Inside the general section its keywords, after it those of the data
  // records, each with its fields as placeholders.
  const json& generale = (*risposta(u, 3))["result"]["items"];
  ASSERT_FALSE(generale.empty());
  EXPECT_EQ(generale[0]["insertText"], "lunghezza percorso, ${1:lunghezza}");
  EXPECT_EQ(generale[0]["insertTextFormat"], 2);
  const json& dati = (*risposta(u, 4))["result"]["items"];
  const auto pendenza = std::find_if(dati.begin(), dati.end(), [](const json& x) { return x["label"] == "pendenza"; });
  ASSERT_NE(pendenza, dati.end()) << dati;
  EXPECT_EQ((*pendenza)["insertText"], "pendenza, ${1:posizione}, ${2:pendenza}");

  const json corta = diagnostiche(u, treno)["diagnostics"];
  const auto oltre = std::find_if(corta.begin(), corta.end(), [](const json& x) { return x["code"] == 103; });
  ASSERT_NE(oltre, corta.end()) << corta;
  EXPECT_EQ((*oltre)["relatedInformation"][0]["location"]["uri"], rete);
  // The line's own: the records now past its end, in one warning, and the error.
  const json l = diagnostiche(u, rete, 2)["diagnostics"];
  ASSERT_GE(l.size(), 2u) << l;
  EXPECT_EQ(l[0]["code"], "oltre_la_fine");
  EXPECT_NE(l[0]["message"].get<std::string>().find("e così altri 7 record del file dopo questo"), std::string::npos);
  EXPECT_EQ(l[1]["code"], 103);
}

// A line description on the disk saved with LF line ends: the open service
// description built with it shows one diagnostic, which names the line
// description, its line and the fix, and none of what follows from it.
TEST(ComandoLsp, LineaConFineRigaLfUnaSolaDiagnostica) {
  sorgenti_incorporate s;
  std::string lf = s.linea;
  for (size_t i = lf.find("\r\n"); i != std::string::npos; i = lf.find("\r\n", i)) lf.erase(i, 1);
  scrivi_file_nuovo(s.c.percorso / "Corvignasco_Tirlo_linea.txt", lf);
  std::vector<json> m = {inizio, notifica("initialized", json::object()), apertura(s.uri_servizio, s.servizio)};
  for (const json& f : fine_sessione) m.push_back(f);
  const uscita_server u = esegui_lsp(s.c.percorso, in_ingresso(m));
  ASSERT_EQ(u.stato, 0);
  const json d = diagnostiche(u, s.uri_servizio)["diagnostics"];
  ASSERT_EQ(d.size(), 1u) << d;
  EXPECT_EQ(d[0]["code"], "fine_riga");
  EXPECT_EQ(d[0]["severity"], 1);
  const std::string t = d[0]["message"];
  for (const char* parte : {"nella descrizione della linea Corvignasco_Tirlo_linea.txt, alla riga 1: la riga finisce "
                            "con LF da solo",
                            "scenario fmt --ripara", "vengono con ogni probabilità da queste fini riga"})
    EXPECT_NE(t.find(parte), std::string::npos) << parte << "\n" << t;
  EXPECT_EQ(d[0]["relatedInformation"][0]["location"]["uri"], s.uri_linea);
}

// A change the server cannot take drops its copy of the document: it says
// so in a message and a diagnostic, refuses every request on it, applies no
// later incremental change, and takes the document back with a whole text.
TEST(ComandoLsp, UnaModificaNonAccettataLasciaIlTesto) {
  sorgenti_incorporate s;
  const std::string spaziato =
      sostituisci(forma_canonica(s.servizio, tipo_sorgente::servizio), "rallentamento, 10200,", "rallentamento,10200,");
  const std::string& uri = s.uri_servizio;
  auto modifica = [&](int versione, json cambi) {
    return notifica("textDocument/didChange",
                    {{"textDocument", {{"uri", uri}, {"version", versione}}}, {"contentChanges", std::move(cambi)}});
  };
  auto in_riga = [](json riga, const std::string& testo) {
    const json q = {{"line", riga}, {"character", 0}};
    return json::array({{{"range", {{"start", q}, {"end", q}}}, {"text", testo}}});
  };
  json senza_uri = modifica(2, json::array({{{"text", ""}}}));
  senza_uri["params"]["textDocument"].erase("uri");
  json oltre_apertura = apertura(uri, spaziato + std::string(9 << 20, ' '));
  oltre_apertura["params"]["textDocument"]["version"] = 2;
  const struct {
    const char* nome;
    std::string byte;
  } casi[] = {
      {"testo oltre 8 MiB", incornicia(cambio(uri, 2, spaziato + std::string(9 << 20, ' ')))},
      {"testo che non è un testo", incornicia(modifica(2, json::array({{{"text", 7}}})))},
      {"riga negativa", incornicia(modifica(2, in_riga(-1, "x")))},
      {"modifiche che non sono un elenco", incornicia(modifica(2, json::object()))},
      {"modifica senza documento", incornicia(senza_uri)},
      {"corpo oltre il limite del protocollo", "Content-Length: 99999999999\r\n\r\n"},
      {"JSON non valido", "Content-Length: 5\r\n\r\n{\"id\""},
      {"apertura oltre 8 MiB",
       incornicia(notifica("textDocument/didClose", documento(uri))) + incornicia(oltre_apertura)},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.nome);
    std::string ingresso = in_ingresso({inizio, apertura(s.uri_linea, s.linea), apertura(uri, spaziato)}) + k.byte;
    // A record inserted by an incremental change: applied to an old text, it
    // would show as an error or be formatted.
    std::vector<json> m = {modifica(3, in_riga(52, "segnale,  +2800, 1\r\n")),
                           richiesta(2, "textDocument/formatting", documento(uri)),
                           richiesta(3, "textDocument/hover", al_posto(uri, 52, 12)),
                           richiesta(4, "textDocument/completion", al_posto(uri, 93, 0)),
                           // A message lost drops the line description too.
                           cambio(s.uri_linea, 2, s.linea), cambio(uri, 4, spaziato),
                           richiesta(5, "textDocument/formatting", documento(uri))};
    for (const json& f : fine_sessione) m.push_back(f);
    const uscita_server u = esegui_lsp(s.c.percorso, ingresso + in_ingresso(m));
    ASSERT_EQ(u.stato, 0);

    const bool avvisato = std::any_of(u.messaggi.begin(), u.messaggi.end(), [](const json& x) {
      return x.value("method", "") == "window/showMessage" && x["params"]["type"] == 1 &&
             x["params"]["message"].get<std::string>().find("riapri") != std::string::npos;
    });
    EXPECT_TRUE(avvisato);
    const json d = diagnostiche(u, uri, 3)["diagnostics"];
    ASSERT_EQ(d.size(), 1u) << d;
    EXPECT_EQ(d[0]["code"], "testo_perso");
    EXPECT_EQ(d[0]["severity"], 1);
    for (int id : {2, 3, 4}) {
      const json* r = risposta(u, id);
      ASSERT_TRUE(r) << id;
      ASSERT_TRUE(r->contains("error")) << *r;
      EXPECT_EQ((*r)["error"]["code"], -32803);
      EXPECT_NE((*r)["error"]["message"].get<std::string>().find("Corvignasco_Tirlo_2604-.txt"), std::string::npos);
    }

    // The whole text again: checked and formatted as it is.
    EXPECT_TRUE(solo_la_nota_dell_orario(diagnostiche(u, uri, 4)["diagnostics"])) << diagnostiche(u, uri, 4);
    const json& f = (*risposta(u, 5))["result"];
    ASSERT_EQ(f.size(), 1u) << f;
    EXPECT_EQ(f[0]["range"]["start"], json({{"line", 48}, {"character", 0}}));
    EXPECT_EQ(f[0]["newText"], "rallentamento, 10200, 50, 400, 0, 1, 0\r\n");
  }
}

// A service description is built with its open line description, never with
// the file on the disk while the server has dropped the editor's text.
TEST(ComandoLsp, UnaLineaLasciataFermaIlControlloDeiSuoiServizi) {
  sorgenti_incorporate s;
  scrivi_file_nuovo(s.c.percorso / "Corvignasco_Tirlo_linea.txt", s.linea);
  std::vector<json> m = {inizio, apertura(s.uri_linea, s.linea), apertura(s.uri_servizio, s.servizio),
                         cambio(s.uri_linea, 2, s.linea + std::string(9 << 20, ' ')), cambio(s.uri_linea, 3, s.linea)};
  for (const json& f : fine_sessione) m.push_back(f);
  const uscita_server u = esegui_lsp(s.c.percorso, in_ingresso(m));
  ASSERT_EQ(u.stato, 0);
  // The service's diagnostics as published: clean, the line dropped, clean again.
  std::vector<json> pubblicate;
  for (const json& x : u.messaggi)
    if (x.value("method", "") == "textDocument/publishDiagnostics" && x["params"]["uri"] == s.uri_servizio)
      pubblicate.push_back(x["params"]["diagnostics"]);
  ASSERT_EQ(pubblicate.size(), 3u) << json(pubblicate);
  EXPECT_TRUE(solo_la_nota_dell_orario(pubblicate[0])) << pubblicate[0];
  ASSERT_EQ(pubblicate[1].size(), 1u) << pubblicate[1];
  EXPECT_NE(pubblicate[1][0]["message"].get<std::string>().find("non è più nota al server"), std::string::npos);
  EXPECT_TRUE(solo_la_nota_dell_orario(pubblicate[2])) << pubblicate[2];
}

// An edit of the line description checks the services beside it on the disk
// that are not open, and publishes for each; closing the line clears them.
TEST(ComandoLsp, UnaLineaApertaControllaIServiziSulDisco) {
  sorgenti_incorporate s;
  scrivi_file_nuovo(s.c.percorso / "Corvignasco_Tirlo_linea.txt", s.linea);
  const std::string uri_2606 = uri_da_percorso(s.c.percorso / "Corvignasco_Tirlo_2606-.txt");
  scrivi_file_nuovo(s.c.percorso / "Corvignasco_Tirlo_2604-.txt", s.servizio);
  scrivi_file_nuovo(s.c.percorso / "Corvignasco_Tirlo_2606-.txt", s.servizio);
  // Neither the line's own service (no train part) nor another route's.
  scrivi_file_nuovo(s.c.percorso / "Tirlo_2608-.txt", s.servizio);
  // Too short for the station TIRLO (102250 m) of both services.
  const std::string corta = sostituisci(s.linea, "lunghezza percorso,    103000", "lunghezza percorso,    102000");
  std::vector<json> m = {inizio, apertura(s.uri_linea, s.linea), cambio(s.uri_linea, 2, corta),
                         cambio(s.uri_linea, 3, s.linea), notifica("textDocument/didClose", documento(s.uri_linea))};
  for (const json& f : fine_sessione) m.push_back(f);
  const uscita_server u = esegui_lsp(s.c.percorso, in_ingresso(m));
  ASSERT_EQ(u.stato, 0);
  std::map<std::string, std::vector<json>> pubblicate;
  for (const json& x : u.messaggi)
    if (x.value("method", "") == "textDocument/publishDiagnostics") {
      EXPECT_TRUE(x["params"]["uri"] == s.uri_linea || !x["params"].contains("version")) << x;
      pubblicate[x["params"]["uri"]].push_back(x["params"]["diagnostics"]);
    }
  EXPECT_FALSE(pubblicate.count(uri_da_percorso(s.c.percorso / "Tirlo_2608-.txt")));
  for (const std::string& uri : {s.uri_servizio, uri_2606}) {
    // Opened: the note; too short: the warning at TIRLO; fixed: the note; closed: nothing.
    const std::vector<json>& p = pubblicate[uri];
    ASSERT_EQ(p.size(), 4u) << uri << json(p);
    EXPECT_TRUE(solo_la_nota_dell_orario(p[0])) << p[0];
    bool oltre_la_fine = false;
    for (const json& d : p[1])
      oltre_la_fine |= d["severity"] == 2 && d["range"]["start"]["line"] == 46 &&
                       d["message"].get<std::string>().find("oltre la fine del percorso") != std::string::npos;
    EXPECT_TRUE(oltre_la_fine) << p[1];
    EXPECT_TRUE(solo_la_nota_dell_orario(p[2])) << p[2];
    EXPECT_TRUE(p[3].empty()) << p[3];
  }
}

// An edit of the line description re-checks its open services together (the
// line built once for them): each is published as it is when it is the only
// service open.
TEST(ComandoLsp, UnaLineaModificataRicontrollaIServiziAperti) {
  sorgenti_incorporate s;
  const std::string uri_2606 = uri_da_percorso(s.c.percorso / "Corvignasco_Tirlo_2606-.txt");
  // Too short for the station TIRLO (102250 m) of both services; then broken.
  const std::string corta = sostituisci(s.linea, "lunghezza percorso,    103000", "lunghezza percorso,    102000");
  const std::string rotta = sostituisci(s.linea, "lunghezza percorso,    103000", "lunghezza percorso,    10x000");
  const auto sessione = [&](bool entrambi) {
    std::vector<json> m = {inizio, apertura(s.uri_linea, s.linea), apertura(s.uri_servizio, s.servizio)};
    if (entrambi) m.push_back(apertura(uri_2606, s.servizio));
    m.push_back(cambio(s.uri_linea, 2, corta));
    m.push_back(cambio(s.uri_linea, 3, rotta));
    m.push_back(cambio(s.uri_linea, 4, s.linea));
    for (const json& f : fine_sessione) m.push_back(f);
    const uscita_server u = esegui_lsp(s.c.percorso, in_ingresso(m));
    EXPECT_EQ(u.stato, 0);
    std::map<std::string, std::vector<json>> pubblicate;
    for (const json& x : u.messaggi)
      if (x.value("method", "") == "textDocument/publishDiagnostics")
        pubblicate[x["params"]["uri"]].push_back(x["params"]["diagnostics"]);
    return pubblicate;
  };
  std::map<std::string, std::vector<json>> insieme = sessione(true), solo = sessione(false);
  EXPECT_EQ(json(insieme[s.uri_servizio]), json(solo[s.uri_servizio]));
  EXPECT_EQ(json(insieme[s.uri_linea]), json(solo[s.uri_linea]));
  // Opened: the note; too short: the warning at TIRLO; broken: the line's
  // error at the service's start; mended: the note.
  const std::vector<json>& p = insieme[uri_2606];
  ASSERT_EQ(p.size(), 4u) << json(p);
  EXPECT_TRUE(solo_la_nota_dell_orario(p[0])) << p[0];
  bool oltre_la_fine = false;
  for (const json& d : p[1])
    oltre_la_fine |= d["severity"] == 2 &&
                     d["message"].get<std::string>().find("oltre la fine del percorso") != std::string::npos;
  EXPECT_TRUE(oltre_la_fine) << p[1];
  ASSERT_FALSE(p[2].empty());
  EXPECT_EQ(p[2][0]["severity"], 1) << p[2];
  EXPECT_NE(p[2][0]["message"].get<std::string>().find("nella descrizione della linea"), std::string::npos) << p[2];
  EXPECT_TRUE(solo_la_nota_dell_orario(p[3])) << p[3];
  // The two services hold the same text: the same diagnostics.
  EXPECT_EQ(json(p), json(insieme[s.uri_servizio]));
}

}  // namespace

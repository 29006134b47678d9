// One session of the language server: what the client said it can do, the
// open texts, the last check of each, and the handling of one JSON-RPC
// message. Below it the plain functions of verifica.h and significato.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenario/common/anteprima_editore.h"
#include "scenario/lsp/documenti_aperti.h"
#include "scenario/lsp/verifica.h"

// A service description beside an open line description on the disk, not
// open itself: the file as read and its build with the line's open text.
struct servizio_su_disco {
  documento_aperto documento;
  verifica esito;
};

struct sessione_lsp {
  bool inizializzata = false;
  bool chiusa = false;   // `shutdown` received
  bool finita = false;   // `exit` received
  int stato_uscita = 0;  // 0 after `shutdown` then `exit`, 1 for `exit` alone
  unita_posizione unita = unita_posizione::utf16;
  std::string editore;     // clientInfo.name
  bool frammenti = false;  // the client takes snippets
  bool chiede_configurazione = false;
  std::filesystem::path radice;  // the workspace folder, for relative names in the settings
  impostazioni_lsp impostazioni;
  documenti_aperti aperti;
  std::map<std::string, verifica> verifiche;         // by URI of an open document
  std::map<std::string, nlohmann::json> pubblicate;  // the last diagnostics sent, by URI
  // The unopened services of each open line description, by its URI.
  std::map<std::string, std::map<std::filesystem::path, servizio_su_disco>> su_disco;
  int64_t prossima_richiesta = 1;
  std::set<int64_t> richieste_configurazione;  // ids of our workspace/configuration requests
  bool mostra_documenti = false;               // the client takes window/showDocument
  // Sends one message to the client at once, from any thread (the preview's
  // clicks); set by the command, unset in the tests of the session alone.
  std::function<void(const nlohmann::json&)> invia;
  // The open previews, by (line description, service description). Added
  // under `m_anteprime`, which the reader's thread holds to tell them the
  // cursor as a message arrives (`cursore_all_arrivo`); removed only when
  // that thread no longer calls it.
  std::map<std::pair<std::filesystem::path, std::filesystem::path>, std::unique_ptr<anteprima_editore>> anteprime;
  std::mutex m_anteprime;
  // The message being handled already told the previews its cursor.
  bool cursore_detto = false;
  // The setting `anteprima`: each pair's page opened as its first source is opened.
  bool anteprima_all_apertura = false;
  std::set<std::pair<std::filesystem::path, std::filesystem::path>> anteprime_tentate;  // by that setting
};

// The JSON-RPC error codes the server answers with.
namespace errore_rpc {
inline constexpr int analisi = -32700;
inline constexpr int richiesta_non_valida = -32600;
inline constexpr int metodo_sconosciuto = -32601;
inline constexpr int parametri_non_validi = -32602;
inline constexpr int interno = -32603;
inline constexpr int non_inizializzato = -32002;
inline constexpr int richiesta_fallita = -32803;
}  // namespace errore_rpc

// An error response; `id` null when the message could not be read.
nlohmann::json risposta_errore(const nlohmann::json& id, int codice, const std::string& messaggio);

// A message that could not be read: the error response, and, since it may
// have been a change to any of them, every open document dropped (each
// refused until the editor sends its whole text again).
void messaggio_illeggibile(sessione_lsp& s, const std::string& errore, std::vector<nlohmann::json>& uscita);

// Handles one message body: appends to `uscita` the responses, the
// notifications and the requests to send, in order. Never throws.
void gestisci(sessione_lsp& s, const std::string& corpo, std::vector<nlohmann::json>& uscita);

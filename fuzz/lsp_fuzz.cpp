// libFuzzer target: the language server's framing and message handling on
// arbitrary bytes, as `scenario lsp` reads them from its standard input.
//
// Input: byte 0 gives the size of the pieces the rest arrives in (its low six
// bits, plus one), and with its highest bit clear the session starts with a
// well-formed `initialize`, so that the bytes reach the handling of
// documents. Each whole message is handled as the server handles it; then a
// `shutdown` request is sent. Any exception that escapes, a crash or a
// sanitizer report is a fault; so is an outgoing message that is not a
// JSON-RPC 2.0 object, a response with neither result nor error, and a final
// `shutdown` left without its one response (unless an `exit` ended the
// session before).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/lsp/protocollo.h"
#include "scenario/lsp/sessione.h"

using nlohmann::json;

namespace {

void controlla(const std::vector<json>& uscita) {
  for (const json& m : uscita) {
    if (!m.is_object() || m.value("jsonrpc", "") != "2.0") std::abort();
    if (m.contains("id") && !m.contains("method") && m.contains("result") == m.contains("error")) std::abort();
    // What goes on the wire reads back as one message.
    lettore_messaggi l;
    l.aggiungi(incornicia(m));
    if (l.prossimo().esito != esito_lettura::messaggio) std::abort();
  }
}

void consegna(sessione_lsp& s, lettore_messaggi& l) {
  for (estratto e = l.prossimo(); e.esito != esito_lettura::incompleto && !s.finita; e = l.prossimo()) {
    std::vector<json> uscita;
    if (e.esito == esito_lettura::messaggio) gestisci(s, e.corpo, uscita);
    controlla(uscita);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
  if (n == 0) return 0;
  const size_t pezzo = (dati[0] & 0x3F) + 1u;
  const std::string_view resto(reinterpret_cast<const char*>(dati) + 1, n - 1);
  sessione_lsp s;
  lettore_messaggi l;
  if (!(dati[0] & 0x80))
    l.aggiungi(incornicia({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", json::object()}}));
  for (size_t i = 0; i < resto.size() && !s.finita; i += pezzo) {
    l.aggiungi(resto.substr(i, pezzo));
    consegna(s, l);
  }
  if (s.finita) return 0;
  // Whatever came before, a well-formed request after the bytes has its answer.
  std::vector<json> uscita;
  gestisci(s, json({{"jsonrpc", "2.0"}, {"id", "fine"}, {"method", "shutdown"}}).dump(), uscita);
  controlla(uscita);
  size_t risposte = 0;
  for (const json& m : uscita) risposte += m.contains("id") && m["id"] == "fine";
  if (risposte != 1) std::abort();
  return 0;
}

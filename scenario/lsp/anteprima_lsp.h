// The preview in the browser started from the editor: the command
// `scenario.anteprima` opens the page of a document's line and service pair,
// built from the editor's texts and rebuilt at each change; the page's
// clicks come back as `window/showDocument`, and the editor's cursor goes to
// the page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenario/lsp/sessione.h"

inline constexpr const char* comando_anteprima = "scenario.anteprima";

// `workspace/executeCommand` `scenario.anteprima` with the document's URI as
// its argument: opens (or finds) the preview of its pair and asks the client
// to open its address (`window/showDocument` when the client takes it, else
// `window/showMessage`). Answers {"indirizzo": ...}. Throws
// `guasto_esecuzione` with the reason when it cannot.
nlohmann::json esegui_anteprima(sessione_lsp& s, const nlohmann::json& argomenti, std::vector<nlohmann::json>& uscita);

// With the option `anteprima` on, the page of the pair of the open document
// `uri`, opened and shown the first time the pair is met (once per pair and
// session, even after the browser's tab was closed); a line description
// with no service open nor beside it waits. A preview that cannot start is
// told once, in a window/showMessage.
void anteprima_all_apertura(sessione_lsp& s, const std::string& uri, std::vector<nlohmann::json>& uscita);

// The previews that read `file` built again from the editor's texts.
void aggiorna_anteprime(sessione_lsp& s, const std::filesystem::path& file);

// The cursor at `posizione` ({line, character}) of `uri` told to the
// previews that read its file.
void cursore_anteprime(sessione_lsp& s, const std::string& uri, const nlohmann::json& posizione);

// As a message arrives, before the ones ahead of it are handled: a cursor
// request or notification (documentHighlight, hover, $/scenario/cursore) of
// `corpo` told to the previews at once, so that the page follows the cursor
// while the session still checks an earlier change. True when it was one
// (the session then does not tell it again). From the reader's thread.
bool cursore_all_arrivo(sessione_lsp& s, const std::string& corpo);

// The code lens on the first line of a source that starts its preview.
nlohmann::json lenti_anteprima(const std::string& uri);

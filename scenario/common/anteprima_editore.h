// The preview of `scenario serve` started by the language server: one page
// and one server for a line and service pair, built from the texts the editor
// holds, with the page's clicks handed back to the editor and the editor's
// cursor shown on the page. This is the contract between `scenario lsp` and
// the serve module, which holds the server (scenario/serve/modulo_editore.cpp);
// where the program is built without the module (Windows),
// `apri_anteprima_editore` says so.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct opzioni_anteprima_editore {
  // The page names each record by these paths, the click hands them back and
  // the cursor is told by them.
  std::filesystem::path linea, servizio;
  std::string nome_linea, treno;
  bool con_tracciato = true;
  // A click on the page on the record at line `riga` of `file` (one of the
  // two above): called on a server thread, while the preview is open.
  std::function<void(const std::string& file, int riga)> al_clic;
};

class anteprima_editore {
 public:
  virtual ~anteprima_editore() = default;
  // http://127.0.0.1:PORTA/GETTONE/
  virtual std::string indirizzo() const = 0;
  // Hands the two sources' bytes (as the files would hold them) to the
  // preview's build thread and returns at once. Only the newest texts are
  // built: texts replaced before their build ends are never shown, and a
  // build is never shown after a newer one. Closing the preview waits for a
  // build in flight and shows nothing more.
  virtual void aggiorna(const std::string& testo_linea, const std::string& testo_servizio) = 0;
  // Tells the open pages that the editor's cursor is on line `riga` of `file`.
  virtual void cursore(const std::string& file, int riga) = 0;
};

// Starts the server on a free port of the loopback and shows the first build
// of the two texts, made on the caller's thread. Throws `guasto_esecuzione` with the reason when it
// cannot (no module, or a build without it).
std::unique_ptr<anteprima_editore> apri_anteprima_editore(const opzioni_anteprima_editore& o,
                                                          const std::string& testo_linea,
                                                          const std::string& testo_servizio);

// The module's entry point behind it: a new preview, or nullptr with `*errore` set.
extern "C" anteprima_editore* scenario_serve_editore(const opzioni_anteprima_editore* o, const std::string* testo_linea,
                                                     const std::string* testo_servizio, std::string* errore);
inline constexpr const char* nome_ingresso_editore = "scenario_serve_editore";
using ingresso_editore = anteprima_editore* (*)(const opzioni_anteprima_editore*, const std::string*,
                                                const std::string*, std::string*);

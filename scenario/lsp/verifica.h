// What is wrong in the open sources: which line description a service
// description is built with, and the build of each open source as
// `scenario check` builds it, its diagnostics split by the file they are
// located in. Knows nothing of the protocol.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/stato_scenario.h"
#include "diagnostics/diagnostica.h"
#include "formatter/formato_canonico.h"
#include "motion/analisi_moto.h"
#include "scenario/lsp/documenti_aperti.h"

// The client's settings: pairs of files named otherwise, and whether curves
// are read (the alignment built), as without `--no-alignment`.
struct impostazioni_lsp {
  std::map<std::filesystem::path, std::filesystem::path> abbinamenti;  // service description → line description
  bool con_tracciato = true;
};

// What a document is: by its name (`*_linea.txt`, `*-.txt`), then by the
// settings, then by the keys of its general section.
std::optional<tipo_sorgente> tipo_documento(const documento_aperto& d, const impostazioni_lsp& i);

// The line description a service description is built with: the one the
// settings name, else `<linea>_linea.txt` beside `<linea>_<treno>-.txt`.
std::optional<std::filesystem::path> linea_del_servizio(const std::filesystem::path& servizio,
                                                        const impostazioni_lsp& i);

// A diagnostic located in the bytes of one file.
struct nota_lsp {
  std::filesystem::path file;
  size_t campo = 0;
  size_t larghezza = 1;
  std::string messaggio;
};
struct diagnostica_lsp {
  gravita livello = gravita::errore;
  int32_t codice = 0;
  std::string tipo;
  size_t campo = 0;
  size_t larghezza = 1;  // bytes of the field
  std::string messaggio;
  std::vector<nota_lsp> note;  // located notes; notes without a place are in `messaggio`
};

// A source as the build read it: an open document's bytes or the file's.
struct sorgente_letta {
  std::filesystem::path file;
  testo_editore testo;
};

// One build: its state (for what the fields mean) and its diagnostics by file.
struct verifica {
  std::shared_ptr<const stato_scenario> stato;
  std::shared_ptr<const esito_moto> moto;  // the train's motion, for a service description
  std::map<std::filesystem::path, std::vector<diagnostica_lsp>> per_file;
  std::vector<sorgente_letta> sorgenti;  // the line description read from the disk, when it was not open
};

// A service description, built with its line description (open, else on the
// disk); a missing line description, or an open one whose text the server
// dropped, is the one error.
verifica verifica_servizio(const documento_aperto& servizio, const documenti_aperti& aperti, const impostazioni_lsp& i);
// The service descriptions `servizi` (open, or read from the disk), each
// built with the line description `linea` whose text is `testo_linea`, each
// check as `verifica_servizio` gives it (its diagnostics, its motion, its
// state but for the alignment, which no check reads); the line half and its
// alignment are computed once for all, as `scenario build` builds several
// services. The line must not be one an open document's dropped text stands
// for.
std::vector<verifica> verifica_servizi(const std::string& testo_linea, const std::filesystem::path& linea,
                                       const std::vector<const documento_aperto*>& servizi, const impostazioni_lsp& i);
// A line description alone: the line half of the build, with a service
// description that holds nothing; only what is located in the line
// description is kept.
verifica verifica_linea(const documento_aperto& linea, const impostazioni_lsp& i);

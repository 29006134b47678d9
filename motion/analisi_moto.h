// The analyses of the train's motion on a build, as `scenario check`,
// `build` and the language server report them: the restriction checks, the
// braking points of the limit drops, the fastest runs with and without the
// stops and the timetable's slack; their findings as diagnostics, the slack
// as a table and as JSON.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "diagnostics/diagnostica.h"
#include "diagnostics/rapporto.h"
#include "motion/corsa.h"
#include "motion/orario.h"
#include "motion/percorso_moto.h"
#include "motion/rallentamenti.h"
#include "motion/treno.h"

struct opzioni_moto {
  verso_pendenza verso = verso_pendenza::positiva_salita;
  treno_moto treno;
  std::string file_treno;                 // the side file read, "" for the defaults
  std::vector<std::string> errori_treno;  // why the side file was not taken
  // --orario: the timetable's findings are warnings (an impossible pair, a
  // pair without the least dwell); without, an impossible pair is a note.
  bool con_orario = false;
  // What the caller reads of the analyses. With `completa` (the default),
  // all of them. Without, what `diagnostiche_moto` reads: the run with the
  // stops, the restriction checks and the timetable's pairs; the run without
  // the stops only when a pair's time is below the run with the stops' plus
  // the least dwell (only there can it be below the lower bound), otherwise
  // `senza_fermate` is left empty and each pair's `senza_fermate` 0; no
  // braking points; and the runs keep no curve, only their times at the
  // stations with a time. The same diagnostics either way.
  bool completa = true;
  // When given, the runs are taken from here, shared with the other trains
  // of the build that run alike (motion/corsa.h).
  std::shared_ptr<corse_comuni> comuni;
};

// The options with the train of `<nome_linea>_<numero_treno>_treno.txt` in
// `cartella`, when that file is there (a file that cannot be read or has a
// line refused leaves the defaults and `errori_treno`).
opzioni_moto opzioni_con_treno(const std::filesystem::path& cartella, const std::string& nome_linea,
                               const std::string& numero_treno);

struct esito_moto {
  // Whether the analyses ran: only on a build that recorded no failure code
  // and has cells, and whose speed limit is above 0 over the whole route.
  bool analizzato = false;
  std::string perche_no;  // when not
  percorso_moto percorso;
  std::vector<verifica_rallentamento> rallentamenti;
  std::vector<punto_frenatura> punti;
  corsa_moto con_fermate;
  corsa_moto senza_fermate;
  std::vector<coppia_orario> orario;
};

// The analyses of the build `x`; `servizio`, when given, the walk of its
// service description (`esamina_servizio`), otherwise walked here.
esito_moto analizza_moto(const risultato_costruzione& x, const opzioni_moto& o,
                         const esame_sorgente* servizio = nullptr);

// The findings, located in the service description: a restriction too close
// at its record, a timetable pair at the later station's record; then the
// side file's refusals, without a place.
std::vector<diagnostica> diagnostiche_moto(const esito_moto& e, const opzioni_moto& o);

// The slack of every pair as a table with the columns da, a, km, orario,
// minimo, margine (durations as m:ss); and as JSON, one object per pair.
void stampa_orario(std::ostream& out, const esito_moto& e, const opzioni_moto& o);
nlohmann::json orario_json(const esito_moto& e);
// Each restriction's check, and each limit drop's braking point.
nlohmann::json rallentamenti_json(const esito_moto& e);
nlohmann::json punti_json(const esito_moto& e);

// For `costruisci_rapporto`: the analyses of the build, their diagnostics
// added to the report and, with `con_orario`, the members "orario",
// "rallentamenti", "punti_frenatura" and "pendenze" of its JSON. `esito`, when given, receives the analyses.
aggiunta_rapporto aggiunta_moto(const opzioni_moto& o, esito_moto* esito = nullptr);

// "7:05", "-1:30": a duration rounded to the second.
std::string testo_durata(double secondi);

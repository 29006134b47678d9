// What the preview page shows of one build of the author's sources, made in
// memory (nothing is written): the diagnostics as `scenario build` gives
// them and, for a build that ran to its end, the picture: the summary, the
// stations, signals, restrictions, boards and tunnels with their route
// positions and plan coordinates, each source record with its fields named
// from the shapes table and its source line, the speed and gradient profiles
// and the kilometric references. The plan itself goes to the page thinned to
// the view it asks for (`pianta_diradata`), never whole. Several services
// over one line are built together, each train's build shown as one alone is,
// and every train's fastest run on one time-distance chart.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/stato_scenario.h"
#include "session/sessione.h"

// A build that ran to its end, with or without a failure code: its cells,
// records and alignment, and the JSON of its picture.
struct immagine_costruzione {
  int numero = 0;
  stato_scenario s;
  // A train of several over one line: the line's alignment, which serves
  // them all (`s` holds none then).
  std::shared_ptr<const tracciato_metri> tracciato_linea;
  nlohmann::json elementi;                           // riassunto, stazioni, segnali, ..., velocita, pendenza
  std::optional<std::pair<int32_t, int32_t>> metri;  // first and last metre with both coordinates
};

// The alignment of the picture's build, its own or its line's; null without one.
const tracciato_metri* tracciato_di(const immagine_costruzione& im);

// One build as the page learns of it.
struct esito_anteprima {
  int numero = 0;
  std::string treno;           // a train of several: its number (also in `costruzione`); empty for one service
  nlohmann::json costruzione;  // numero, esito, codice_errore, conteggio, diagnostiche
  std::shared_ptr<const immagine_costruzione> immagine;  // null: no cells, a fatal check or a failure
};

// Builds `r` in memory (`r.scrivi` is ignored: nothing is written) as build
// number `numero`, reading its sources. Never throws for what the sources hold.
esito_anteprima costruisci_anteprima(const richiesta_costruzione& r, int numero);

// The same build from `testi`, the texts of the line and the service
// description as the caller read them (sorveglianza.h reads them once they
// stand still), or, with `guasto` set, the failure that kept them from being
// read, which the build shows.
struct testi_sorgenti {
  std::string linea, servizio;
  std::optional<std::string> guasto;
};
esito_anteprima costruisci_anteprima(const richiesta_costruzione& r, int numero, testi_sorgenti testi);

// Several services over one line (`r.treni`, with the texts in
// `r.testo_linea` and each `testo_servizio`, else read from the files): the
// line built once and each service against it, as `scenario build` builds
// them, with the warnings between services. One result per train, in the
// order of `r.treni`, each as `costruisci_anteprima` gives one service's (its
// `costruzione` also names "treno" and "servizio"); what stops the whole (the
// line, or `guasto`, the failure that kept the sources from being read) is
// among the diagnostics of every train. A train whose entry in `guasti` is
// set (its service description could not be read) is left out of the build
// and shows that failure alone. Never throws for what the sources hold.
std::vector<esito_anteprima> costruisci_anteprima_treni(const richiesta_costruzione& r, int numero,
                                                        std::optional<std::string> guasto = std::nullopt,
                                                        const std::vector<std::optional<std::string>>& guasti = {});

// The state document the page fetches: the latest build and the picture to
// show, that build's or, when it made none, the last one that did, with
// "superata" true. No picture yet: "immagine" is null.
// With several services, `treni` (treni_del_grafico) goes in it as "treni", and
// the train the document is of as "treno".
std::string documento_stato(const esito_anteprima& ultima, const immagine_costruzione* mostrata,
                            const nlohmann::json& treni = nullptr);

// What the chart and the legend of every train's page show of all the trains,
// from each train's latest build (`ultime`) and the picture shown of it
// (`mostrate`, null when none): for each its number, service description,
// outcome, failure code and counts, and of the picture its build number,
// whether it is out of date, the end of the cells and the fastest run with the
// stops ([m, km/h, s]) with the time of day at its start ("partenza", null
// when the timetable gives none).
nlohmann::json treni_del_grafico(const std::vector<const esito_anteprima*>& ultime,
                                 const std::vector<const immagine_costruzione*>& mostrate);

// The part of the plan in the box (x0, y0) - (x1, y1), in plan metres,
// thinned so that two points kept are at least `tolleranza` metres apart
// (the page asks for about half a pixel) and never more than `massimo_punti`
// in all: a coarser tolerance is taken until it fits. Each run of metres
// inside the box goes out as one stretch, with the metre before it and the
// one after it so that the line reaches the edges: "tratti" holds arrays
// [m, x, y, m, x, y, ...]; "da" and "a" are the first and last metre inside.
struct vista_pianta {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double tolleranza = 1;
};
inline constexpr size_t massimo_punti = 40000;
nlohmann::json pianta_diradata(const immagine_costruzione& im, const vista_pianta& v);

// One of the three binary files of the picture's build, by the short name the
// page uses: "allineamento", "scenario" or "celle". Nullopt for another name,
// and for the alignment when the build writes none. Throws
// `guasto_esecuzione` for what no writer can write.
struct file_binario {
  std::string nome;
  std::string byte;
};
std::optional<file_binario> file_binario_di(const immagine_costruzione& im, std::string_view quale);

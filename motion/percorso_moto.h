// What the analyses of the motion read of a built route: its length, the
// speed limit and the gradient of every cell, the speed restrictions the
// build placed, the stations with their times, the braked-mass percentage,
// the coaches and the start clock; and where in the service description
// each restriction and station was written, for the messages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/costanti.h"
#include "core/stato_scenario.h"
#include "reader/esame_sorgenti.h"

struct rallentamento_moto {
  double inizio = 0;     // m
  double lunghezza = 0;  // m
  double velocita = 0;   // km/h
  size_t campo = 0;      // its keyword's offset in the service description
  bool operator==(const rallentamento_moto&) const = default;
};

struct stazione_moto {
  int record = 0;
  double posizione = 0;  // m
  int64_t orario = 0;    // seconds of the day; 0 is no time (a station passed)
  std::string nome;      // UTF-8
  size_t campo = 0;      // its keyword's offset in the service description
  bool operator==(const stazione_moto&) const = default;
};

struct percorso_moto {
  double lunghezza = 0;                           // the route's length, m
  std::vector<double> limite;                     // km/h of every cell (cell c: metres 50 c to 50 c + 50)
  std::vector<double> pendenza;                   // ‰ of every cell, with the sign the source gives
  std::vector<rallentamento_moto> rallentamenti;  // by their order in the source
  std::vector<stazione_moto> stazioni;            // by record
  double lambda = 0;                              // braked-mass percentage as the source gives it
  int32_t vetture = 0;
  bool operator==(const percorso_moto&) const = default;

  // The values of the cell holding position `m` (the last cell beyond the end).
  double limite_a(double m) const;
  double pendenza_a(double m) const;

  // The cell holding position `m` in a profile of `celle` cells (at least one).
  static size_t cella_di(size_t celle, double m) {
    const double c = std::max(0.0, m / double{metri_cella});
    return std::min(static_cast<size_t>(c), celle - 1);
  }
};

// The route of a build that recorded no failure code; `servizio` is the walk
// of its service description (reader/esame_sorgenti.h). A restriction is
// kept when its start cell holds it (the build placed it); stations are
// matched to their records in file order.
percorso_moto percorso_di(const stato_scenario& s, const esame_sorgente& servizio);

// What the cells and records of a scenario mean, read back for people: the
// kilometric count, the stations, the boards, the speed restrictions, the
// tunnels, the changes of the profiles and the metres of the plan. Shared by
// the summary of `scenario inspect`, the picture of `scenario plot`, the
// language server's hover and the preview's page.
//
// Route positions are metres from the start of the route. A cell n covers
// the metres from 50 n on; a point feature at position p sits in cell
// p / 50 + 1, so its cell's metre lies 50 m beyond p.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/costanti.h"
#include "core/stato_scenario.h"

// The cell length in floating point, for the metre of a cell (cell × 50).
inline constexpr double metri_per_cella = double{metri_cella};

// The kilometric count at route position `posizione`, in metres: the position
// plus the value of the reference in force, the one of records 81 to 83 with
// the greatest start not beyond the position (on a tie the lower record).
// Before every start the reference with the smallest start applies. A
// reference whose three numbers are 0 is unused; with none in use the count
// is the position itself. (For the embedded route, reference (1500, -1500)
// puts the kilometre post 0 at position 1500.)
double chilometro(const std::array<voce, numero_voci>& voci, double posizione);

// A kilometric count as the railway writes it: "12+400", "-0+350".
std::string testo_chilometro(double metri);

// The positions where the reference in force changes, in increasing order,
// each with the value it adds; at least one entry, at the smallest start (or
// 0 when no reference is in use).
struct tratto_chilometrico {
  double inizio = 0;
  double valore = 0;
};
std::vector<tratto_chilometrico> tratti_chilometrici(const std::array<voce, numero_voci>& voci);

// Station records: 1 upward, up to the first empty record or the lowest
// board record. Board records: 80 downward while a record holds a text and
// nothing else.
std::vector<int> record_stazioni(const std::array<voce, numero_voci>& voci);
std::vector<int> record_cartelli(const std::array<voce, numero_voci>& voci);

// The first cell of kind `tipo_cella` whose `valore_1` names record `r`
// (station cells, kind 10, and text boards, kind 14).
std::optional<size_t> cella_del_record(const std::vector<cella>& celle, uint8_t tipo_cella, int r);

// A speed restriction read from its cells: the start (kind 3), the first end
// (kind 2) after it and before the next start, the warning (kind 4) 23 to 25
// cells before the start, and the run of approach cells (kind 5) right before
// the warning. A restriction short enough to have its start and end in one
// cell has no end cell left.
struct rallentamento_letto {
  size_t inizio = 0;
  std::optional<size_t> fine;
  std::optional<size_t> avviso;
  int avvicinamenti = 0;
  int16_t velocita = 0;  // km/h, `valore_1` of the start
  int16_t d_v = 0;       // `valore_2` of the start
  int16_t f_tt = 0;      // `valore_3` of the start
};
std::vector<rallentamento_letto> rallentamenti_di(const std::vector<cella>& celle);

// A run of consecutive cells with the same non-zero `galleria`.
struct tratto_galleria {
  size_t prima = 0;
  size_t ultima = 0;
  uint8_t galleria = 0;
};
std::vector<tratto_galleria> gallerie_di(const std::vector<cella>& celle);

// The runs of gallerie_di cut where the tunnel that wrote the cells last
// changes, each with that tunnel: its entry of the tunnel lists
// (`inizio_montagne`, `fine_montagne`), 1 to `numero_montagne`, which is
// the tunnel record of the line description of that rank. A tunnel that a
// later one covers wholly, or whose kind is 0, has no run; one that a later
// one cuts through has several; two that touch with one kind stay apart.
// `montagna` 0: no tunnel of the lists covers the run.
struct tratto_montagna {
  tratto_galleria tratto;
  int montagna = 0;
};
std::vector<tratto_montagna> gallerie_per_montagna(const stato_scenario& s);

// The cells where the byte `campo` differs from the cell before, cell 0 first.
struct cambio_profilo {
  size_t cella = 0;
  uint8_t valore = 0;
};
std::vector<cambio_profilo> cambi_di(const std::vector<cella>& celle, uint8_t cella::*campo);

// The step profile of the byte `campo` up to its last written cell: the
// stretches of one value, cell `da` to cell `a` (excluded), in order. The
// cells at the end whose byte is 0 were never written and are left out.
struct gradino_profilo {
  size_t da = 0;
  size_t a = 0;
  uint8_t valore = 0;
};
std::vector<gradino_profilo> gradini_di(const std::vector<cella>& celle, uint8_t cella::*campo);

// Whether metre `m` of the plan has both its coordinates (neither slot left
// empty); `m` in 0..t.ultimo_metro.
bool presente(const tracciato_metri& t, int32_t m);

// The first and last metre of the plan with both coordinates; nullopt when
// there is none.
std::optional<std::pair<int32_t, int32_t>> metri_presenti(const tracciato_metri& t);

// Names of the cell kinds, "" for a kind the tool never writes.
const char* nome_tipo_cella(uint8_t tipo_cella);

// Seconds of the day as hh:mm:ss; values outside one day keep their hours
// ("25:00:00"), negative ones get a minus sign.
std::string testo_orario(int64_t secondi);

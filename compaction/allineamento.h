// The alignment: the plan of the track, one point per metre, walked from the
// origin heading along +y and turned at each curve record. Each step computes
// metre i from the two metres before it, with the previous step vector taken
// afresh from the stored coordinates; the order of the double operations is
// fixed, since the alignment file carries their exact bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stato_scenario.h"

// Turn per metre, in radians, of a curve class 1 to 6; negative for a left
// curve.
double curvatura(int classe, bool sinistra);

// Metres 0 and 1 as the 16-bit integers (0, 0) and (0, 1).
void semina_tracciato(tracciato_metri& t);

// A run of consecutive metres computed in one pass, straight or turned by
// `k`: `x` and `y` are the slots of its first metre in the two columns, the
// slots of the two metres before it hold their values (or will, when an
// earlier run given to the same computation is done), and the run's slots
// are already counted as doubles (`tracciato_metri::apri_doppi`). It touches
// only the slots, never the `tracciato_metri` they belong to, so that another
// thread can compute it while the loader goes on.
struct tratto_tracciato {
  char* x = nullptr;
  char* y = nullptr;
  int32_t metri = 0;
  double k = 0;
  bool curvo = false;
};

// Computes the run: the same operations in the same order as `passo_dritto`
// and `passo_curvo`, with the last two points kept in registers.
void calcola_tratto(const tratto_tracciato& r);

// Where the loader's runs are computed. The runs come in the order of their
// metres; each must be computed after the ones before it. Without one (a null
// pointer below) each run is computed at once, in the loader's thread.
struct calcolo_tracciato {
  virtual ~calcolo_tracciato() = default;
  virtual void calcola(const tratto_tracciato& r) = 0;
  // The `byte` bytes of slots of a new alignment, from `posti`, whose pages
  // come as they are first written (`tracciato_metri(l, false)`); the runs
  // given later fill them. By default nothing is done with them.
  virtual void posti_nuovi(char* /*posti*/, size_t /*byte*/) {}
};

// A curve at `posizione` of `lunghezza` metres: straight steps while the metre
// cursor is at most `posizione`, then steps turned by `k` while it is at most
// `posizione` + `lunghezza`. Returns false, having given the metres so far,
// when the cursor passes 1 000 000 after a step or a step would compute a metre
// beyond L (a runaway alignment). The metres from the cursor on must hold no
// value yet, as the loader leaves them: each run of steps goes whole to
// `calcolo`.
bool memo_curva(tracciato_metri& t, int32_t& cursore, double k, int32_t posizione, int32_t lunghezza,
                calcolo_tracciato* calcolo = nullptr);

// After the last record: straight steps while the cursor is at most L - 2.
// Metres L - 1 and L stay empty. The same condition on the metres from the
// cursor on.
void completa_tracciato(tracciato_metri& t, int32_t& cursore, calcolo_tracciato* calcolo = nullptr);

// The two steps at metre i (2 <= i <= L), one metre at a time through the
// slots: the definition that the runs follow operation for operation.
void passo_dritto(tracciato_metri& t, int32_t i);
void passo_curvo(tracciato_metri& t, int32_t i, double k);

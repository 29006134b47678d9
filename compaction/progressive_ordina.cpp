#include "compaction/progressive_ordina.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/costanti.h"
#include "core/guasti.h"

namespace {

// One kilometric reference: start position, kilometric value, flag.
struct progressiva {
  int32_t inizio = 0, valore = 0, segno = 0;
};
using terna = std::array<progressiva, 3>;

progressiva da_voce(const voce& v) { return {v.numero_1, v.numero_2, v.numero_3}; }

void in_voce(voce& v, const progressiva& p) {
  v.numero_1 = p.inizio;
  v.numero_2 = p.valore;
  v.numero_3 = p.segno;
}

// First the one of the three that starts strictly farthest, then the other
// two, the farther first (the second of them on a tie); none on a tie for the
// farthest.
std::optional<terna> per_inizio(const progressiva& t, const progressiva& d, const progressiva& u) {
  if (t.inizio > d.inizio && t.inizio > u.inizio) return d.inizio > u.inizio ? terna{t, d, u} : terna{t, u, d};
  if (d.inizio > t.inizio && d.inizio > u.inizio) return t.inizio > u.inizio ? terna{d, t, u} : terna{d, u, t};
  if (u.inizio > t.inizio && u.inizio > d.inizio) return t.inizio > d.inizio ? terna{u, t, d} : terna{u, d, t};
  return std::nullopt;
}

std::optional<terna> per_valore(const progressiva& t, const progressiva& d, const progressiva& u) {
  if (u.valore > 0) return terna{u, d, t};
  if (d.valore > 0) return terna{d, t, u};
  if (t.valore > 0) return terna{t, d, u};
  return std::nullopt;
}

void aggiungi_cento(voce& v) {
  if (v.numero_3 != 1) return;
  if (v.numero_2 > std::numeric_limits<int32_t>::max() - 100)
    throw guasto_dati("progressiva chilometrica oltre il limite a 32 bit");
  v.numero_2 += 100;
}

}  // namespace

void progressive_ordina(stato_scenario& s) {
  constexpr size_t prima = record_voce::progressive;
  const progressiva t = da_voce(s.voci[prima]), d = da_voce(s.voci[prima + 1]), u = da_voce(s.voci[prima + 2]);
  const int64_t somma = int64_t{t.inizio} + d.inizio + u.inizio;
  const terna ordine = (somma != 0 ? per_inizio(t, d, u) : per_valore(t, d, u)).value_or(terna{});
  for (int k = 0; k < 3; ++k) {
    in_voce(s.voci[prima + k], ordine[k]);
    aggiungi_cento(s.voci[prima + k]);
  }
}

#include "compaction/memo_montagna.h"

#include <algorithm>

#include "core/arrotonda.h"
#include "core/costanti.h"
#include "core/guasti.h"

namespace {

// Distance from the previous tunnel's end within which a tunnel takes kind 3.
constexpr int64_t distanza_tunnel_vicino = 150;
constexpr int32_t tipo_tunnel_vicino = 3;

int32_t registra_montagna(stato_scenario& s, int32_t inizio, int32_t fine, int32_t tipo) {
  if (s.numero_montagne >= massimo_montagne || s.numero_montagne < 0)
    throw guasto_dati("piu' di 80 gallerie nella descrizione della linea");
  const size_t n = static_cast<size_t>(++s.numero_montagne);
  s.inizio_montagne[n] = inizio;
  s.fine_montagne[n] = fine;
  if (n > 1 && int64_t{inizio} - s.fine_montagne[n - 1] <= distanza_tunnel_vicino) return tipo_tunnel_vicino;
  return tipo;
}

}  // namespace

celle_montagna celle_di_montagna(int32_t inizio, int32_t fine) {
  return {static_cast<int64_t>(arrotonda(celle_di_metri(inizio))),
          static_cast<int64_t>(arrotonda(celle_di_metri(fine) - 1.0))};
}

void memo_montagna(stato_scenario& s, int32_t inizio, int32_t fine, int32_t tipo) {
  const bool marche = tipo > 10;
  if (marche) tipo -= 10;
  tipo = registra_montagna(s, inizio, fine, tipo);
  const celle_montagna m = celle_di_montagna(inizio, fine);
  const int64_t da = std::max<int64_t>(m.prima, 0);
  const int64_t a = std::min<int64_t>(m.ultima, int64_t{s.ultima_cella});
  for (int64_t i = da; i <= a; ++i) {
    cella& c = s.celle.at(static_cast<size_t>(i));
    c.galleria = static_cast<uint8_t>(tipo);
    const int64_t conta = i - m.prima + 1;
    if (marche && conta % 4 == 0 && c.tipo_cella == tipo::nessuno) c.tipo_cella = tipo::marca_galleria;
  }
}

#include "compaction/allineamento.h"

#include <array>

#include "core/costanti.h"

namespace {

// One step at the cursor, then the cursor one on; false when the step would
// lie beyond L or the cursor has passed the metre of the longest route, where
// a curve is a runaway alignment.
template <typename Passo>
bool avanza(tracciato_metri& t, int32_t& cursore, Passo passo) {
  if (cursore > t.ultimo_metro) return false;
  passo(cursore);
  ++cursore;
  return cursore <= lunghezza_massima;
}

}  // namespace

double curvatura(int classe, bool sinistra) {
  static constexpr std::array<double, 6> k = {0.0001, 0.0002, 0.0004, 0.001, 0.002, 0.003};
  const double valore = k.at(static_cast<size_t>(classe - 1));
  return sinistra ? -valore : valore;
}

void semina_tracciato(tracciato_metri& t) {
  t.imposta_intero(0, 0, 0);
  t.imposta_intero(1, 0, 1);
}

void passo_dritto(tracciato_metri& t, int32_t i) {
  const double dx = t.x(i - 1) - t.x(i - 2);
  const double dy = t.y(i - 1) - t.y(i - 2);
  t.imposta_doppio(i, t.x(i - 1) + dx, t.y(i - 1) + dy);
}

void passo_curvo(tracciato_metri& t, int32_t i, double k) {
  const double dx = t.x(i - 1) - t.x(i - 2);
  const double dy = t.y(i - 1) - t.y(i - 2);
  const double avanti_x = dy * k + dx;
  const double avanti_y = dy - dx * k;
  t.imposta_doppio(i, t.x(i - 1) + avanti_x, t.y(i - 1) + avanti_y);
}

bool memo_curva(tracciato_metri& t, int32_t& cursore, double k, int32_t posizione, int32_t lunghezza) {
  const int64_t fine = int64_t{posizione} + lunghezza;
  while (cursore <= posizione)
    if (!avanza(t, cursore, [&](int32_t i) { passo_dritto(t, i); })) return false;
  while (cursore <= fine)
    if (!avanza(t, cursore, [&](int32_t i) { passo_curvo(t, i, k); })) return false;
  return true;
}

void completa_tracciato(tracciato_metri& t, int32_t& cursore) {
  for (; cursore <= int64_t{t.ultimo_metro} - 2; ++cursore) passo_dritto(t, cursore);
}

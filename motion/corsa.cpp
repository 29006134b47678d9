#include "motion/corsa.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/costanti.h"
#include "motion/costanti_moto.h"

namespace {

constexpr double kmh = 3.6;
constexpr double metri_per_cella_moto = double{metri_cella};
// A train that its traction cannot take up a climb crawls on at this speed, m/s.
constexpr double velocita_minima = 0.5;
constexpr double decelerazione_minima = 0.01;

struct griglia {
  double passo = 0;
  size_t punti = 0;  // the last point is the route's end
  double fine = 0;
  double posizione(size_t i) const { return std::min(static_cast<double>(i) * passo, fine); }
  // Metres from point i to point i + 1.
  double tratto(size_t i) const { return posizione(i + 1) - posizione(i); }
};

// A value at every point that changes only here and there: valore[k] from
// point da[k] (da[0] is 0) to the next.
struct scalini {
  std::vector<size_t> da;
  std::vector<double> valore;
  void aggiungi(size_t i, double v) {
    if (!valore.empty() && valore.back() == v) return;
    da.push_back(i);
    valore.push_back(v);
  }
};

// Reads a `scalini` at points that only increase (`avanti`) or only
// decrease (`indietro`, started from the end).
struct lettura_scalini {
  const scalini* s = nullptr;
  size_t k = 0;
  double avanti(size_t i) {
    while (k + 1 < s->da.size() && s->da[k + 1] <= i) ++k;
    return s->valore[k];
  }
  double indietro(size_t i) {
    while (s->da[k] > i) --k;
    return s->valore[k];
  }
};

// What the runs with and without the stops share: the square of the lowest
// limit over the train's length behind the head (m²/s²) and what the
// gradient takes (m/s²), at every point.
struct preparazione {
  griglia g;
  std::optional<double> fermo_a;  // the first point with a limit of 0 km/h
  scalini limite2;
  scalini pendenza;
};

// The last point in the cells of point i (of the limit and of the gradient).
size_t ultimo_della_cella(const percorso_moto& p, const griglia& g, size_t i) {
  const auto celle = [&](size_t j) {
    const double m = g.posizione(j);
    return std::make_pair(p.limite.empty() ? 0 : percorso_moto::cella_di(p.limite.size(), m),
                          p.pendenza.empty() ? 0 : percorso_moto::cella_di(p.pendenza.size(), m));
  };
  const auto qui = celle(i);
  // From a guess at the next cell's first point, back or on to the last of these.
  const double prossima = static_cast<double>(std::min(qui.first, qui.second) + 1) * metri_per_cella_moto;
  size_t j = std::max(i, std::min(g.punti - 1, static_cast<size_t>(prossima / g.passo)));
  while (j > i && celle(j) != qui) --j;
  while (j + 1 < g.punti && celle(j + 1) == qui) ++j;
  return j;
}

// The lowest limit at every point, restrictions included (km/h), and what
// the gradient of its cell takes.
void profili(const percorso_moto& p, verso_pendenza v, const griglia& g, scalini& statici, scalini& pendenza) {
  struct in_vigore {
    size_t da, a;  // its points, both included
    double velocita;
  };
  std::vector<in_vigore> r;
  for (const rallentamento_moto& x : p.rallentamenti) {
    const auto da = static_cast<size_t>(std::max(0.0, std::floor(x.inizio / g.passo)));
    const auto a = static_cast<size_t>(std::max(0.0, std::ceil((x.inizio + x.lunghezza) / g.passo)));
    if (da <= a && da < g.punti) r.push_back({da, std::min(a, g.punti - 1), x.velocita});
  }
  // The gradient is one value per cell: worked out once for each.
  std::vector<double> per_cella(p.pendenza.size());
  for (size_t c = 0; c < per_cella.size(); ++c) per_cella[c] = accelerazione_pendenza(salita_di(p.pendenza[c], v));
  const double piano = accelerazione_pendenza(salita_di(0, v));
  size_t prossimo = 0;  // the next point where the restrictions in force change
  double rallentato = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < g.punti; ++i) {
    if (i == prossimo) {
      rallentato = std::numeric_limits<double>::infinity();
      prossimo = g.punti;
      for (const in_vigore& x : r) {
        if (i >= x.da && i <= x.a) rallentato = std::min(rallentato, x.velocita);
        prossimo = std::min(prossimo, i < x.da ? x.da : i <= x.a ? x.a + 1 : g.punti);
      }
    }
    const double m = g.posizione(i);
    const double l = p.limite.empty() ? 0 : p.limite[percorso_moto::cella_di(p.limite.size(), m)];
    statici.aggiungi(i, std::min(l, rallentato));
    pendenza.aggiungi(i, per_cella.empty() ? piano : per_cella[percorso_moto::cella_di(per_cella.size(), m)]);
    // Both hold to the last point of the cell, or before the restrictions change.
    i = std::min(ultimo_della_cella(p, g, i), prossimo - 1);
  }
}

// The limit that binds the head at each point, the lowest over the train's
// length behind it (a sliding minimum over `finestra` + 1 points), as the
// square of the speed in m/s.
scalini quadrati_del_treno(const scalini& statici, size_t punti, size_t finestra) {
  // The candidates for the minimum, by increasing point and limit: a queue
  // of at most `finestra` + 1 in a ring.
  struct candidato {
    size_t punto;
    double limite;
  };
  std::vector<candidato> anello(finestra + 2);
  size_t testa = 0, quanti = 0;
  const auto posto = [&](size_t k) -> candidato& { return anello[(testa + k) % anello.size()]; };
  scalini l;
  lettura_scalini letti{&statici};
  double ultimo = -1;
  for (size_t i = 0; i < punti; ++i) {
    const double k = letti.avanti(i);
    while (quanti > 0 && posto(quanti - 1).limite >= k) --quanti;
    posto(quanti++) = {i, k};
    if (posto(0).punto + finestra < i) {
      testa = (testa + 1) % anello.size();
      --quanti;
    }
    const double minimo = posto(0).limite;
    if (minimo != ultimo) {
      ultimo = minimo;
      l.aggiungi(i, (minimo / kmh) * (minimo / kmh));
    }
    if (quanti == 1) {
      // Alone in the window, the point's limit stays the minimum to the end
      // of its stretch, each point taking the place of the one before.
      const size_t fine = letti.k + 1 < statici.da.size() ? statici.da[letti.k + 1] : punti;
      posto(0).punto = i = fine - 1;
    }
  }
  return l;
}

preparazione prepara(const percorso_moto& p, const treno_moto& t, verso_pendenza v) {
  preparazione x;
  const double passo = moto::passo_corsa;
  const double fine = std::max(p.lunghezza, passo);
  x.g = {passo, static_cast<size_t>(std::ceil(fine / passo)) + 1, fine};
  scalini statici;
  profili(p, v, x.g, statici, x.pendenza);
  for (size_t k = 0; k < statici.da.size(); ++k)
    if (statici.valore[k] <= 0) {
      x.fermo_a = x.g.posizione(statici.da[k]);
      return x;
    }
  x.limite2 = quadrati_del_treno(statici, x.g.punti, static_cast<size_t>(std::ceil(lunghezza_treno(p, t) / passo)));
  return x;
}

// One step backwards, in squares of speeds: the highest speed at a point
// (its limit `limite2`, its gradient's part, `ds` metres to the next) from
// which the brake still meets `w2` at the next point.
double indietro(const curva_freno& f, double limite2, double pendenza, double ds, double w2) {
  const double d = std::max(f.a_quadrato(w2) + pendenza, decelerazione_minima);
  return std::min(limite2, w2 + 2 * d * ds);
}

// A braking curve where it lies below the limit: stretches of points, each
// with its values from its first point on.
struct tratto_frenata {
  size_t da = 0;
  std::vector<double> valori;
};
using frenata = std::vector<tratto_frenata>;  // by increasing point, apart

// Reads a `frenata` at points that only increase or only decrease: the
// value of the stretch holding the point, if one does.
struct lettura_frenata {
  const frenata* f = nullptr;
  size_t k = 0;  // forwards: the first stretch not yet passed; backwards: one past the last that may hold it
  const double* avanti(size_t i) {
    while (k < f->size() && (*f)[k].da + (*f)[k].valori.size() <= i) ++k;
    return k < f->size() && i >= (*f)[k].da ? &(*f)[k].valori[i - (*f)[k].da] : nullptr;
  }
  const double* indietro(size_t i) {
    while (k > 0 && (*f)[k - 1].da > i) --k;
    return k > 0 && i < (*f)[k - 1].da + (*f)[k - 1].valori.size() ? &(*f)[k - 1].valori[i - (*f)[k - 1].da] : nullptr;
  }
};

// The braking curve of the run that stops only at the route's end: the
// highest speed (squared) from which the brake meets every lower limit
// ahead, kept where it is below the limit.
frenata frenata_senza_fermate(const preparazione& x, const curva_freno& f) {
  frenata r;
  lettura_scalini limite{&x.limite2, x.limite2.da.size() - 1}, pendenza{&x.pendenza, x.pendenza.da.size() - 1};
  std::vector<double> sotto;  // the stretch being read, backwards
  const auto chiudi = [&](size_t da) {
    if (sotto.empty()) return;
    r.push_back({da, {sotto.rbegin(), sotto.rend()}});
    sotto.clear();
  };
  double w2 = 0;
  sotto.push_back(0);
  for (size_t i = x.g.punti - 1; i-- > 0;) {
    const double l = limite.indietro(i);
    if (w2 >= l) {
      // The brake binds nothing here: the curve is the limit back to the
      // start of the limit's stretch (what the step below would give).
      chiudi(i + 1);
      w2 = l;
      i = x.limite2.da[limite.k];
      continue;
    }
    w2 = indietro(f, l, pendenza.indietro(i), x.g.tratto(i), w2);
    if (w2 != l)
      sotto.push_back(w2);
    else
      chiudi(i + 1);
  }
  chiudi(0);
  std::reverse(r.begin(), r.end());
  return r;
}

// The braking curve of the run with a stop at each point of `fermate`
// (increasing), where it differs from the one without: a stretch back from
// each stop, computed anew only until it meets that curve again.
frenata frenata_fermate(const preparazione& x, const curva_freno& f, const frenata& senza,
                        const std::vector<size_t>& fermate) {
  frenata r;
  lettura_scalini limite{&x.limite2, x.limite2.da.size() - 1}, pendenza{&x.pendenza, x.pendenza.da.size() - 1};
  lettura_frenata sotto{&senza, senza.size()};
  std::vector<double> indietro_da;  // from the stop back
  for (size_t k = fermate.size(); k-- > 0;) {
    const size_t s = fermate[k];
    // Back to the point after the stop before, or to the first point where
    // the curve without the stops is met.
    const size_t prima = k > 0 ? fermate[k - 1] + 1 : 0;
    indietro_da.assign(1, 0);
    size_t da = s;
    while (da > prima) {
      const size_t i = da - 1;
      const double l = limite.indietro(i);
      const double w2 = indietro(f, l, pendenza.indietro(i), x.g.tratto(i), indietro_da.back());
      const double* z = sotto.indietro(i);
      if (w2 == (z ? *z : l)) break;
      indietro_da.push_back(w2);
      --da;
    }
    r.push_back({da, {indietro_da.rbegin(), indietro_da.rend()}});
  }
  std::reverse(r.begin(), r.end());
  return r;
}

// The next point of a curve being kept in stretches: speed `v`, time `t`,
// `dt` seconds after the point before (none for point 0).
void aggiungi_punto(corsa_moto& c, double v, double t, double dt) {
  const size_t i = c.punti++;
  if (!c.tratti.empty() && i > 0) {
    corsa_moto::tratto& z = c.tratti.back();
    if (z.costante && v == z.velocita && dt == z.passo_tempo) {
      ++z.quanti;
      return;
    }
    if (!z.costante && v == c.velocita_variabili.back()) {
      // The speed holds from the point before: it opens a constant stretch.
      const double t0 = c.tempo_variabili.back();
      c.velocita_variabili.pop_back();
      c.tempo_variabili.pop_back();
      if (--z.quanti == 0) c.tratti.pop_back();
      c.tratti.push_back({i - 1, 2, true, 0, v, t0, dt});
      return;
    }
  }
  if (c.tratti.empty() || c.tratti.back().costante)
    c.tratti.push_back({i, 0, false, c.velocita_variabili.size(), 0, 0, 0});
  ++c.tratti.back().quanti;
  c.velocita_variabili.push_back(v);
  c.tempo_variabili.push_back(t);
}

// Where a run puts its points: the whole curve, in stretches.
struct curva_intera {
  corsa_moto& c;
  void punto(double v, double t, double dt) { aggiungi_punto(c, v, t, dt); }
  // Points `da` to `fine` at once, each `dt` after the one before at the
  // last point's speed `v`, when they go on its constant stretch: the time
  // added step by step, as point after point would add it.
  bool di_seguito(size_t da, size_t fine, double v, double dt, double& tempo) {
    corsa_moto::tratto& t0 = c.tratti.back();
    if (!t0.costante || t0.velocita != v || t0.passo_tempo != dt) return false;
    double t = tempo;
    for (size_t j = da; j <= fine; ++j) t += dt;
    tempo = t;
    t0.quanti += fine - da + 1;
    c.punti += fine - da + 1;
    return true;
  }
};

// Only the times of the points in `c.punti_tenuti` (increasing), as the run
// reaches them.
struct solo_tempi {
  corsa_moto& c;
  size_t prossimo = 0;  // the next of `c.punti_tenuti` to reach
  void punto(double, double t, double) {
    if (prossimo < c.punti_tenuti.size() && c.punti_tenuti[prossimo] == c.punti) {
      c.tempi_tenuti.push_back(t);
      ++prossimo;
    }
    ++c.punti;
  }
  bool di_seguito(size_t da, size_t fine, double, double dt, double& tempo) {
    double t = tempo;
    for (size_t j = da; j <= fine;) {
      // Step by step to the next point kept, or to `fine`.
      const bool tenuto = prossimo < c.punti_tenuti.size() && c.punti_tenuti[prossimo] <= fine;
      const size_t fino = tenuto ? c.punti_tenuti[prossimo] : fine;
      for (; j <= fino; ++j) t += dt;
      if (tenuto) {
        c.tempi_tenuti.push_back(t);
        ++prossimo;
      }
    }
    c.punti = fine + 1;
    tempo = t;
    return true;
  }
};

// Forwards from rest at point 0, as fast as the traction allows under the
// braking curve (the limit, below it `senza`, and below that `con` where
// given): the speed and the time of every point, each given to `punti`.
// The traction, the square root and the time step are worked out again
// only when their inputs change: at a limit they hold.
template <typename Punti>
void avanti(const preparazione& x, const treno_moto& t, const frenata& senza, const frenata* con, Punti& punti) {
  const griglia& g = x.g;
  lettura_scalini limite{&x.limite2}, pendenza{&x.pendenza};
  lettura_frenata sotto{&senza}, fermate{con};
  punti.punto(0, 0, 0);
  double u2 = 0, u = 0, tempo = 0;
  double u_letta = -1, trazione = 0, somma_letta = -1, ds_letto = -1, dt = 0;
  size_t punto_trazione = 1;
  for (size_t i = 0; i + 1 < g.punti; ++i) {
    const double* z = con ? fermate.avanti(i + 1) : nullptr;
    if (!z) z = sotto.avanti(i + 1);
    const double w2 = z ? *z : limite.avanti(i + 1);
    if (u2 != u_letta) {
      u_letta = u2;
      trazione = t.accelerazione(u, punto_trazione);
    }
    const double a = trazione - pendenza.avanti(i);
    const double ds = g.tratto(i);
    const double q2 = std::min(w2, std::max(u2 + 2 * a * ds, velocita_minima * velocita_minima));
    const double v = q2 == u2 ? u : std::sqrt(q2);
    const double somma = u + v;
    if (somma != somma_letta || ds != ds_letto) {
      somma_letta = somma;
      ds_letto = ds;
      dt = somma > 0 ? 2 * ds / somma : 0;
    }
    tempo += dt;
    punti.punto(v, tempo, dt);
    if (q2 == u2 && !z && q2 == w2) {
      // At the limit: each step gives the same point as long as the limit,
      // the gradient and the step's length hold and no braking curve comes.
      size_t fine =
          std::min(g.punti - 2, limite.k + 1 < x.limite2.da.size() ? x.limite2.da[limite.k + 1] - 1 : g.punti);
      if (pendenza.k + 1 < x.pendenza.da.size()) fine = std::min(fine, x.pendenza.da[pendenza.k + 1]);
      if (sotto.k < senza.size()) fine = std::min(fine, senza[sotto.k].da - 1);
      if (con && fermate.k < con->size()) fine = std::min(fine, (*con)[fermate.k].da - 1);
      // Points i + 2 to `fine` at once.
      if (fine > i + 1 && punti.di_seguito(i + 2, fine, v, dt, tempo)) i = fine - 1;
    }
    u2 = q2;
    u = v;
  }
}

corsa_moto corsa_intera(const preparazione& x, const treno_moto& t, const frenata& senza, const frenata* con) {
  corsa_moto c;
  c.passo = x.g.passo;
  // Room for every point, of which only the pages written are taken.
  c.velocita_variabili.reserve(x.g.punti);
  c.tempo_variabili.reserve(x.g.punti);
  curva_intera k{c};
  avanti(x, t, senza, con, k);
  return c;
}

corsa_moto corsa_dei_tempi(const preparazione& x, const treno_moto& t, const frenata& senza, const frenata* con,
                           const std::vector<size_t>& tenuti) {
  corsa_moto c;
  c.passo = x.g.passo;
  c.punti_tenuti = tenuti;
  c.tempi_tenuti.reserve(tenuti.size());
  solo_tempi k{c};
  avanti(x, t, senza, con, k);
  return c;
}

// The points that `tempo_a` reads at each place of `a`, increasing, once each.
std::vector<size_t> punti_letti(const griglia& g, const std::vector<double>& a) {
  std::vector<size_t> r;
  for (const double m : a) {
    const double x = std::max(0.0, m / g.passo);
    const size_t i = x < static_cast<double>(g.punti) ? static_cast<size_t>(x) : g.punti;
    if (i + 1 >= g.punti) {
      r.push_back(g.punti - 1);
    } else {
      r.push_back(i);
      r.push_back(i + 1);
    }
  }
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

// The stops of the run: every station with a time, and the route's end.
std::vector<size_t> punti_fermata(const percorso_moto& p, const griglia& g) {
  std::vector<size_t> f;
  for (const stazione_moto& s : p.stazioni)
    if (s.orario != 0 && s.posizione >= 0 && s.posizione <= g.fine)
      f.push_back(static_cast<size_t>(std::lround(s.posizione / g.passo)));
  f.push_back(g.punti - 1);
  std::sort(f.begin(), f.end());
  f.erase(std::unique(f.begin(), f.end()), f.end());
  return f;
}

template <typename F>
double interpola(size_t punti, double passo, double m, F y) {
  if (punti == 0) return 0;
  const double x = std::max(0.0, m / passo);
  const auto i = static_cast<size_t>(x);
  if (i + 1 >= punti) return y(punti - 1);
  const double a = y(i);
  return a + (y(i + 1) - a) * (x - static_cast<double>(i));
}

const corsa_moto::tratto& tratto_di(const corsa_moto& c, size_t i) {
  if (c.tratti.empty()) throw std::logic_error("corsa: la velocità di una corsa che ha tenuto solo alcuni tempi");
  const auto z = std::upper_bound(c.tratti.begin(), c.tratti.end(), i,
                                  [](size_t j, const corsa_moto::tratto& t) { return j < t.da; });
  return *(z - 1);
}

}  // namespace

double corsa_moto::velocita_punto(size_t i) const {
  const tratto& z = tratto_di(*this, i);
  return z.costante ? z.velocita : velocita_variabili[z.primo + (i - z.da)];
}

double corsa_moto::tempo_punto(size_t i) const {
  if (tratti.empty()) {
    const auto k = std::lower_bound(punti_tenuti.begin(), punti_tenuti.end(), i);
    if (k == punti_tenuti.end() || *k != i) throw std::logic_error("corsa: il tempo di un punto non tenuto");
    return tempi_tenuti[static_cast<size_t>(k - punti_tenuti.begin())];
  }
  const tratto& z = tratto_di(*this, i);
  if (!z.costante) return tempo_variabili[z.primo + (i - z.da)];
  // Step by step, as the run adds them.
  double t = z.tempo;
  for (size_t k = z.da; k < i; ++k) t += z.passo_tempo;
  return t;
}

double corsa_moto::tempo_a(double m) const {
  return interpola(punti, passo, m, [this](size_t i) { return tempo_punto(i); });
}

double corsa_moto::velocita_a(double m) const {
  return interpola(punti, passo, m, [this](size_t i) { return velocita_punto(i); });
}

double lunghezza_treno(const percorso_moto& p, const treno_moto& t) {
  return std::max<int32_t>(1, p.vetture) * t.lunghezza_vettura;
}

corse_moto corse_piu_veloci(const percorso_moto& p, const treno_moto& t, verso_pendenza v) {
  return corse_piu_veloci(p, t, v, [](const corsa_moto&) { return true; });
}

corse_moto corse_piu_veloci(const percorso_moto& p, const treno_moto& t, verso_pendenza v,
                            const std::function<bool(const corsa_moto&)>& senza_se, const std::vector<double>* solo_a) {
  corse_moto r;
  const preparazione x = prepara(p, t, v);
  if (x.fermo_a) {
    r.con_fermate.passo = r.senza_fermate.passo = x.g.passo;
    r.con_fermate.fermo_a = r.senza_fermate.fermo_a = x.fermo_a;
    return r;
  }
  const curva_freno freno = curva_di(lambda_servizio(p.lambda));
  const frenata senza = frenata_senza_fermate(x, freno);
  const frenata con = frenata_fermate(x, freno, senza, punti_fermata(p, x.g));
  if (solo_a) {
    const std::vector<size_t> tenuti = punti_letti(x.g, *solo_a);
    r.con_fermate = corsa_dei_tempi(x, t, senza, &con, tenuti);
    if (senza_se(r.con_fermate)) r.senza_fermate = corsa_dei_tempi(x, t, senza, nullptr, tenuti);
    return r;
  }
  r.con_fermate = corsa_intera(x, t, senza, &con);
  if (senza_se(r.con_fermate)) r.senza_fermate = corsa_intera(x, t, senza, nullptr);
  return r;
}

corsa_moto corsa_piu_veloce(const percorso_moto& p, const treno_moto& t, verso_pendenza v, bool con_fermate) {
  corse_moto r = corse_piu_veloci(p, t, v);
  return std::move(con_fermate ? r.con_fermate : r.senza_fermate);
}

namespace {

// A profile of one value per cell as the runs of equal profiles share it:
// each value's bits from the cell where it starts, and the cells.
struct profilo_a_tratti {
  std::vector<std::pair<size_t, uint64_t>> tratti;
  size_t celle = 0;
  bool operator==(const profilo_a_tratti&) const = default;
};

profilo_a_tratti a_tratti(const std::vector<double>& v) {
  profilo_a_tratti p;
  p.celle = v.size();
  for (size_t c = 0; c < v.size(); ++c) {
    const auto b = std::bit_cast<uint64_t>(v[c]);
    if (p.tratti.empty() || p.tratti.back().second != b) p.tratti.emplace_back(c, b);
  }
  return p;
}

// What the runs read of the route: every member but the names, records and
// places in the source, and of each station's time only whether it has one
// (where the train stops); the two profiles by their stretches.
struct letto_dalle_corse {
  profilo_a_tratti limite, pendenza;
  percorso_moto resto;  // without the two profiles
  bool operator==(const letto_dalle_corse&) const = default;
};

letto_dalle_corse letto_da(const percorso_moto& p) {
  letto_dalle_corse l{a_tratti(p.limite), a_tratti(p.pendenza), {}};
  l.resto.lunghezza = p.lunghezza;
  l.resto.rallentamenti = p.rallentamenti;
  for (rallentamento_moto& r : l.resto.rallentamenti) r.campo = 0;
  for (const stazione_moto& s : p.stazioni) l.resto.stazioni.push_back({0, s.posizione, s.orario != 0 ? 1 : 0, {}, 0});
  l.resto.lambda = p.lambda;
  l.resto.vetture = p.vetture;
  return l;
}

}  // namespace

struct corse_comuni::voce {
  letto_dalle_corse percorso;
  treno_moto treno;
  verso_pendenza verso;
  std::optional<std::vector<double>> solo_a;
  std::mutex calcolo;  // held while the runs are worked out
  bool fatte = false;
  bool con_senza = false;  // the run without the stops is among them
  corse_moto corse;
};

corse_comuni::corse_comuni() = default;
corse_comuni::~corse_comuni() = default;

corse_moto corse_comuni::corse(const percorso_moto& p, const treno_moto& t, verso_pendenza v,
                               const std::function<bool(const corsa_moto&)>& senza_se,
                               const std::vector<double>* solo_a) {
  letto_dalle_corse letto = letto_da(p);
  const std::optional<std::vector<double>> posti = solo_a ? std::optional(*solo_a) : std::nullopt;
  voce* x = nullptr;
  {
    const std::lock_guard<std::mutex> l(guardia_);
    for (const std::unique_ptr<voce>& y : voci_)
      if (y->verso == v && y->solo_a == posti && y->treno == t && y->percorso == letto) x = y.get();
    if (!x) {
      voci_.push_back(std::make_unique<voce>());
      x = voci_.back().get();
      x->percorso = std::move(letto);
      x->treno = t;
      x->verso = v;
      x->solo_a = posti;
    }
  }
  const std::lock_guard<std::mutex> l(x->calcolo);
  if (!x->fatte) {
    // The first train with these inputs: its own runs, as it asks.
    x->corse = corse_piu_veloci(
        p, t, v,
        [&](const corsa_moto& con) {
          x->con_senza = senza_se(con);
          return x->con_senza;
        },
        solo_a);
    x->fatte = true;
    return x->corse;
  }
  // The run with the stops is the same; the one without, when this train
  // wants it and none of the trains before did, is worked out now.
  if (x->corse.con_fermate.fermo_a) return x->corse;
  const bool senza = senza_se(x->corse.con_fermate);
  if (senza && !x->con_senza) {
    x->corse = corse_piu_veloci(
        p, t, v, [](const corsa_moto&) { return true; }, solo_a);
    x->con_senza = true;
  }
  corse_moto r;
  r.con_fermate = x->corse.con_fermate;
  if (senza) r.senza_fermate = x->corse.senza_fermate;
  return r;
}

std::vector<punto_frenatura> punti_frenatura(const percorso_moto& p, const treno_moto& t, verso_pendenza v) {
  std::vector<punto_frenatura> r;
  const curva_freno freno = curva_di(lambda_servizio(p.lambda));
  const double ritardo = tempo_intervento(lunghezza_treno(p, t), false);
  const size_t ultima = std::min(p.limite.size(), static_cast<size_t>(std::ceil(p.lunghezza / metri_per_cella_moto)));
  // What the gradient takes, once for each cell.
  std::vector<double> per_cella(p.pendenza.size());
  for (size_t c = 0; c < per_cella.size(); ++c) per_cella[c] = accelerazione_pendenza(salita_di(p.pendenza[c], v));
  const double piano = accelerazione_pendenza(salita_di(0, v));
  for (size_t c = 1; c < ultima; ++c) {
    const double da = p.limite[c - 1], a = p.limite[c];
    if (a >= da || a <= 0) continue;
    const double calo = static_cast<double>(c) * metri_per_cella_moto;
    // Back from the drop at the lower speed until the higher one.
    double s = calo, w2 = (a / kmh) * (a / kmh);
    const double obiettivo = (da / kmh) * (da / kmh);
    while (w2 < obiettivo && s > 0) {
      const double g = per_cella.empty() ? piano : per_cella[percorso_moto::cella_di(per_cella.size(), s - 1)];
      const double d = std::max(freno.a(std::sqrt(w2)) + g, decelerazione_minima);
      const double passo = std::min(moto::passo_frenatura, (obiettivo - w2) / (2 * d));
      w2 += 2 * d * passo;
      s -= passo;
    }
    r.push_back({calo, da, a, s, s - da / kmh * ritardo});
  }
  return r;
}

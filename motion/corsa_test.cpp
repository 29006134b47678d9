#include "motion/corsa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

namespace {

constexpr double kmh = 3.6;

// A flat route of `lunghezza` m with one limit and no stations.
percorso_moto piano(double lunghezza, double limite, double pendenza = 0) {
  percorso_moto p;
  p.lunghezza = lunghezza;
  p.limite.assign(static_cast<size_t>(lunghezza / 50) + 2, limite);
  p.pendenza.assign(p.limite.size(), pendenza);
  p.lambda = 100;
  p.vetture = 8;
  return p;
}

// 20 km with a climb, a lower limit, a restriction and a stop at B.
percorso_moto con_fermate_e_rallentamento() {
  percorso_moto p = piano(20000, 120);
  for (size_t c = 100; c < 140; ++c) p.pendenza[c] = 12;
  for (size_t c = 300; c < 320; ++c) p.limite[c] = 60;
  p.rallentamenti = {{12000, 800, 30, 0}};
  p.stazioni = {{1, 0, 3600, "A", 0}, {2, 9002.5, 4200, "B", 0}, {3, 17000, 0, "C", 0}};
  return p;
}

treno_moto costante(double a) {
  treno_moto t;
  t.trazione = {{0, a}};
  return t;
}

}  // namespace

// From rest to the limit at a constant acceleration, on at the limit, and
// braked to rest at the end at a constant deceleration (λ 100 below V_lim:
// 0.826 m/s²): the time and the braking curve in closed form, within 0.1 s
// and 1 m; on a constant climb the traction loses what the brake gains.
TEST(Corsa, AccelerazioneLimiteEFrenataInFormaChiusa) {
  const double v = 100 / kmh, l = 10000;
  const struct { double pendenza; } casi[] = {{0}, {4}, {-4}};
  for (const auto& k : casi) {
    SCOPED_TRACE(k.pendenza);
    const double g = accelerazione_pendenza(k.pendenza);
    const double a = 0.5 - g, d = 0.826 + g;
    const double accelera = v * v / (2 * a), frena = v * v / (2 * d);
    const double atteso = v / a + (l - accelera - frena) / v + v / d;
    const corsa_moto c =
        corsa_piu_veloce(piano(l, 100, k.pendenza), costante(0.5), verso_pendenza::positiva_salita, false);
    EXPECT_NEAR(c.tempo_a(l), atteso, 0.1);
    EXPECT_NEAR(c.tempo_a(accelera), v / a, 0.1);
    // 200 m before the end the speed is √(2 d 200): 1 m off is 0.03 m/s.
    EXPECT_NEAR(c.velocita_a(l - 200), std::sqrt(2 * d * 200), 0.03);
    EXPECT_NEAR(c.velocita_a(l / 2), v, 1e-9);
  }
}

// A lower limit binds from where the head reaches it; the higher one after
// it only once the tail has passed: 8 coaches of 26.4 m.
TEST(Corsa, LimiteSuTuttaLaLunghezza) {
  percorso_moto p = piano(20000, 100);
  for (size_t c = 200; c < 220; ++c) p.limite[c] = 50;  // 10000 to 11000 m
  const corsa_moto c = corsa_piu_veloce(p, costante(0.5), verso_pendenza::positiva_salita, false);
  EXPECT_NEAR(c.velocita_a(10000), 50 / kmh, 1e-9);
  EXPECT_NEAR(c.velocita_a(11000 + 8 * 26.4 - 5), 50 / kmh, 1e-9);
  EXPECT_GT(c.velocita_a(11000 + 8 * 26.4 + 20), 50 / kmh);
  const std::vector<punto_frenatura> f = punti_frenatura(p, costante(0.5), verso_pendenza::positiva_salita);
  ASSERT_EQ(f.size(), 1u);
  const double v0 = 100 / kmh, v1 = 50 / kmh;
  EXPECT_NEAR(f[0].inizio, 10000 - (v0 * v0 - v1 * v1) / (2 * 0.826), 1);
  EXPECT_NEAR(f[0].punto, f[0].inizio - v0 * tempo_intervento(8 * 26.4, false), 1);
}

// With a stop in the middle the train is at rest there, and the run with the
// stops is the run without them, to the bit, before its braking for the stop
// and once it is back at the limit after it; the time it loses is what
// braking to rest and accelerating again cost at these constant rates.
TEST(Corsa, FermataNelMezzo) {
  percorso_moto p = piano(20000, 100);
  p.stazioni = {{1, 0, 3600, "A", 0}, {2, 10000, 4200, "B", 0}, {3, 20000, 4800, "C", 0}};
  const corse_moto c = corse_piu_veloci(p, costante(0.5), verso_pendenza::positiva_salita);
  const double v = 100 / kmh, frena = v * v / (2 * 0.826), accelera = v * v / (2 * 0.5);
  EXPECT_EQ(c.con_fermate.velocita_a(10000), 0);
  EXPECT_NEAR(c.senza_fermate.velocita_a(10000), v, 1e-9);
  for (const double m : {1000.0, 10000 - frena - 50, 10000 + accelera + 50, 19000.0}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(c.con_fermate.velocita_a(m), c.senza_fermate.velocita_a(m));
  }
  const double perso = (frena + accelera) / v - v / 0.826 - v / 0.5;
  EXPECT_NEAR(c.con_fermate.tempo_a(20000) - c.senza_fermate.tempo_a(20000), -perso, 0.1);
  // corsa_piu_veloce gives the same runs one at a time.
  EXPECT_EQ(corsa_piu_veloce(p, costante(0.5), verso_pendenza::positiva_salita, true).tempo_a(15000),
            c.con_fermate.tempo_a(15000));
}

// Runs asked only for their times at some places keep those times, to the
// bit, and nothing else: on the grid, between two points, at the start, past
// the end; on a route with a stop, a restriction, a climb and a lower limit.
TEST(Corsa, SoloITempiDiAlcuniPosti) {
  const percorso_moto p = con_fermate_e_rallentamento();
  const std::vector<double> posti = {-5, 0, 2.5, 5000, 9002.5, 13333.3, 19999, 20000, 25000};
  const auto sempre = [](const corsa_moto&) { return true; };
  const corse_moto intere = corse_piu_veloci(p, costante(0.5), verso_pendenza::positiva_salita, sempre);
  const corse_moto tempi = corse_piu_veloci(p, costante(0.5), verso_pendenza::positiva_salita, sempre, &posti);
  for (const double m : posti) {
    SCOPED_TRACE(m);
    EXPECT_EQ(tempi.con_fermate.tempo_a(m), intere.con_fermate.tempo_a(m));
    EXPECT_EQ(tempi.senza_fermate.tempo_a(m), intere.senza_fermate.tempo_a(m));
  }
  EXPECT_EQ(tempi.con_fermate.punti, intere.con_fermate.punti);
  EXPECT_LE(tempi.con_fermate.tempi_tenuti.size(), 2 * posti.size());
  EXPECT_THROW(tempi.con_fermate.velocita_a(5000), std::logic_error);
  EXPECT_THROW(tempi.con_fermate.tempo_a(7000), std::logic_error);
}

// Trains that run alike share their runs, whatever their times and names,
// and get what each would get alone, to the bit: the run without the stops
// only when the train wants it, also when an earlier one did not or did;
// a train of other coaches, stops or traction gets its own; from several
// threads at once.
TEST(Corsa, CorseComuniComeDaSole) {
  const percorso_moto p = con_fermate_e_rallentamento();
  const std::vector<double> posti = {0, 9002.5, 20000};
  percorso_moto altri_orari = p;
  altri_orari.stazioni[1].orario = 7800;
  altri_orari.stazioni[1].nome = "Altra";
  altri_orari.rallentamenti[0].campo = 99;
  percorso_moto piu_vetture = p, altra_fermata = p;
  piu_vetture.vetture = 12;
  altra_fermata.stazioni[2].orario = 5000;
  const struct {
    const char* nome;
    const percorso_moto& p;
    treno_moto t;
    bool senza;
  } treni[] = {
      {"il primo, senza la corsa senza fermate", p, costante(0.5), false},
      {"altri orari, con", altri_orari, costante(0.5), true},
      {"lo stesso, senza", p, costante(0.5), false},
      {"più vetture", piu_vetture, costante(0.5), true},
      {"un'altra fermata", altra_fermata, costante(0.5), true},
      {"un'altra trazione", p, costante(0.4), true},
  };
  for (const std::vector<double>* solo_a : {static_cast<const std::vector<double>*>(nullptr), &posti}) {
    corse_comuni comuni;
    for (const auto& k : treni) {
      SCOPED_TRACE(k.nome);
      const auto senza_se = [&](const corsa_moto&) { return k.senza; };
      const corse_moto attese = corse_piu_veloci(k.p, k.t, verso_pendenza::positiva_salita, senza_se, solo_a);
      const corse_moto avute = comuni.corse(k.p, k.t, verso_pendenza::positiva_salita, senza_se, solo_a);
      EXPECT_EQ(avute.senza_fermate.punti, attese.senza_fermate.punti);
      for (const double m : posti) {
        EXPECT_EQ(avute.con_fermate.tempo_a(m), attese.con_fermate.tempo_a(m));
        EXPECT_EQ(avute.senza_fermate.tempo_a(m), attese.senza_fermate.tempo_a(m));
      }
    }
  }
  corse_comuni comuni;
  const auto sempre = [](const corsa_moto&) { return true; };
  const double atteso =
      corse_piu_veloci(p, costante(0.5), verso_pendenza::positiva_salita, sempre, &posti).senza_fermate.tempo_a(20000);
  std::vector<double> tempi(4);
  std::vector<std::thread> fili;
  for (double& t : tempi)
    fili.emplace_back([&] {
      t = comuni.corse(p, costante(0.5), verso_pendenza::positiva_salita, sempre, &posti).senza_fermate.tempo_a(20000);
    });
  for (std::thread& f : fili) f.join();
  for (const double t : tempi) EXPECT_EQ(t, atteso);
}

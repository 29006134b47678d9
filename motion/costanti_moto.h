// Every constant of the train's motion, in one table: the braking model
// (the conversion model of braked-mass percentages into decelerations and
// brake build-up times, for a passenger train with its brake in position
// P), the driver's reaction, the gradient's effect, the tool's own rules
// about restriction warnings, and the defaults of a train that the sources
// do not describe. doc/moto.md gives each with its meaning and source.
#pragma once

#include <array>

namespace moto {

// ---- The conversion model: braked-mass percentage λ to deceleration ----

// Where the model is valid: λ from 30 to 250 %, speeds up to 200 km/h, a
// passenger train in P up to 900 m long.
inline constexpr double lambda_minimo = 30;
inline constexpr double lambda_massimo = 250;
inline constexpr double velocita_massima_valida = 200;   // km/h
inline constexpr double lunghezza_massima_valida = 900;  // m

// The service brake takes λ no greater than this.
inline constexpr double lambda_massimo_servizio = 135;

// Below V_lim = 16.85 λ^0.428 km/h the deceleration is AD_0 = 0.0075 λ + 0.076 m/s².
inline constexpr double v_lim_fattore = 16.85;
inline constexpr double v_lim_esponente = 0.428;
inline constexpr double ad0_pendenza = 0.0075;
inline constexpr double ad0_costante = 0.076;

// From V_lim up, AD_n = a0 + a1 λ + a2 λ² + a3 λ³ m/s², n by the speed band:
// up to 100, 100 to 120, 120 to 150, 150 to 180 and above 180 km/h.
inline constexpr std::array<double, 4> limiti_fasce = {100, 120, 150, 180};  // km/h
inline constexpr std::array<std::array<double, 4>, 5> coefficienti_ad = {{
    {0.0663, 4.72e-3, 6.1e-5, -6.3e-7},
    {0.13, 5.14e-3, -4.54e-6, 2.73e-7},
    {0.0479, 5.81e-3, -6.76e-6, 5.58e-8},
    {0.048, 5.52e-3, -3.85e-6, 3.0e-8},
    {0.0559, 5.06e-3, 1.66e-6, 3.23e-9},
}};

// The equivalent build-up time of the service brake, passenger train in P:
// T = a + b (L / 100) + c (L / 100)² s, L the train's length in m; times
// kto = 1 + Ct when the target speed is not zero.
inline constexpr double servizio_a = 3.00;
inline constexpr double servizio_b = 1.50;
inline constexpr double servizio_c = 0.10;
inline constexpr double servizio_ct = 0.20;

// ---- The driver and the gradient ----

// The driver's reaction to a board, s.
inline constexpr double tempo_reazione = 4;
// The gradient's acceleration g i / (1000 + 10 M), i in ‰, M the rotating
// mass in %: 15 on a climb, where the gradient helps the brake, 2 on a
// descent, where it works against it, so that either way the brake is
// judged on the safe side.
inline constexpr double gravita_terrestre = 9.81;   // m/s²
inline constexpr double massa_rotante_salita = 15;  // %
inline constexpr double massa_rotante_discesa = 2;  // %

// ---- The tool's restriction warnings ----

// A restriction starting beyond this position gets a warning this far before its start, m.
inline constexpr double inizio_con_avviso = 1500;
inline constexpr double distanza_avviso = 1200;

// ---- A train the sources do not describe ----

inline constexpr double lunghezza_vettura = 26.4;  // m
// Acceleration on the flat, net of the running resistance, against speed
// (km/h, m/s²): a locomotive of about 5 MW with 8 coaches; linear between
// the points, the last value beyond the last point.
struct punto_trazione {
  double velocita = 0;
  double accelerazione = 0;
  bool operator==(const punto_trazione&) const = default;
};
inline constexpr std::array<punto_trazione, 9> trazione_predefinita = {{
    {0, 0.50},
    {40, 0.48},
    {60, 0.45},
    {80, 0.36},
    {100, 0.28},
    {120, 0.22},
    {140, 0.17},
    {160, 0.13},
    {200, 0.07},
}};
// The least dwell at a stop that a timetable must leave, s.
inline constexpr double sosta_minima = 30;

// ---- The computation ----

// The fastest run is computed on points this far apart, m.
inline constexpr double passo_corsa = 5;
// Braking distances are integrated in steps of this length, m.
inline constexpr double passo_frenatura = 1;

}  // namespace moto

// The fastest legal run: the speed-distance curve of a train that starts
// from rest at position 0, accelerates as its table gives (less the
// gradient's part), holds the lowest limit in force over its whole length
// (a higher limit counts once its tail has passed the lower one, a lower one
// from where its head reaches it; a restriction is a limit of its own), and
// brakes with its service brake in time for every lower limit, restriction
// and stop, ending at rest at the route's end. With the stops, it stops at
// every station that has a time; without, it passes them all: the lower
// bound.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "motion/frenatura.h"
#include "motion/percorso_moto.h"
#include "motion/treno.h"

// The curve is kept in stretches: where the speed changes from point to
// point, each point's speed and time; where it holds, the stretch's speed,
// its first time and the time of each step, added point after point as the
// run adds them.
struct corsa_moto {
  double passo = 0;  // m between the points, position i × passo (the last, the route's end)
  size_t punti = 0;
  // Where the train cannot go on: the first position with a limit of 0 km/h
  // (then there are no points).
  std::optional<double> fermo_a;

  struct tratto {
    size_t da = 0;           // its first point
    size_t quanti = 0;       // its points
    bool costante = false;   // the speed holds over it
    size_t primo = 0;        // not constant: where its points start in the two vectors below
    double velocita = 0;     // constant: m/s
    double tempo = 0;        // constant: s at its first point
    double passo_tempo = 0;  // constant: s of each step
  };
  std::vector<tratto> tratti;              // by increasing point, one after the other
  std::vector<double> velocita_variabili;  // m/s at the points of the stretches that change
  std::vector<double> tempo_variabili;     // s from the start at the same points

  // A run asked only for its times at some places (`corse_piu_veloci` with
  // `solo_a`) keeps no stretches: only the points those places fall
  // between, increasing, and their times, the same to the bit as the whole
  // curve's.
  std::vector<size_t> punti_tenuti;
  std::vector<double> tempi_tenuti;

  // The speed (m/s) and the time (s) at point i < punti. A run that kept
  // only some times has no speeds, and its times only at the points kept:
  // anything else asked of it is a fault of the caller (std::logic_error).
  double velocita_punto(size_t i) const;
  double tempo_punto(size_t i) const;
  // Interpolated between the points; the last value beyond the end.
  double tempo_a(double m) const;
  double velocita_a(double m) const;
};

// The length of the train: its coaches (at least one) times the coach length.
double lunghezza_treno(const percorso_moto& p, const treno_moto& t);

corsa_moto corsa_piu_veloce(const percorso_moto& p, const treno_moto& t, verso_pendenza v, bool con_fermate);

// Both runs, on one reading of the route: the one without the stops is the
// one with them except around each stop, and its braking curve is worked
// out once for both. The same curves as `corsa_piu_veloce` gives, bit for
// bit.
struct corse_moto {
  corsa_moto con_fermate;
  corsa_moto senza_fermate;
};
corse_moto corse_piu_veloci(const percorso_moto& p, const treno_moto& t, verso_pendenza v);
// The same, the run without the stops only when `senza_se` wants it of the
// run with them (otherwise it is left empty). With `solo_a`, each run keeps
// only what its `tempo_a` needs at those places (m): no curve is stored, and
// the times there are the whole curve's, bit for bit.
corse_moto corse_piu_veloci(const percorso_moto& p, const treno_moto& t, verso_pendenza v,
                            const std::function<bool(const corsa_moto&)>& senza_se,
                            const std::vector<double>* solo_a = nullptr);

// The runs of the trains of one build of several services, worked out once
// for each set of what they read and shared by every train with the same:
// regular services of one stock over one line, stopping at the same
// stations, run alike whatever their times. `corse` gives what
// `corse_piu_veloci` with the same arguments gives, bit for bit (the run
// without the stops only when `senza_se` wants it, as there); trains may ask
// from several threads at once, and a train whose runs are being worked out
// by another waits for them.
class corse_comuni {
 public:
  corse_comuni();
  ~corse_comuni();
  corse_moto corse(const percorso_moto& p, const treno_moto& t, verso_pendenza v,
                   const std::function<bool(const corsa_moto&)>& senza_se, const std::vector<double>* solo_a);

 private:
  struct voce;
  std::mutex guardia_;
  std::vector<std::unique_ptr<voce>> voci_;
};

// Where the driver must brake for a drop of the speed limit: the limit
// drops at `calo` from `da` to `a` km/h; braking with the service brake
// from `inizio` the train is at `a` there, and the brake must be applied
// `tempo_intervento` seconds earlier, at `punto`.
struct punto_frenatura {
  double calo = 0;
  double da = 0;
  double a = 0;
  double inizio = 0;
  double punto = 0;
};
std::vector<punto_frenatura> punti_frenatura(const percorso_moto& p, const treno_moto& t, verso_pendenza v);

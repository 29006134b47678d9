// The train of the analyses: what the sources do not say of it (its coach
// length and its acceleration), from the defaults of costanti_moto.h or
// from the author's side file `<linea>_<treno>_treno.txt`.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "motion/costanti_moto.h"

struct treno_moto {
  double lunghezza_vettura = moto::lunghezza_vettura;  // m
  // Acceleration on the flat against speed, by increasing speed; at least one point.
  std::vector<moto::punto_trazione> trazione{moto::trazione_predefinita.begin(), moto::trazione_predefinita.end()};
  bool predefinito = true;  // no side file changed it
  bool operator==(const treno_moto&) const = default;

  // The acceleration at speed `v` (m/s) on the flat, m/s².
  double accelerazione(double v) const;
  // The same, looking for the speed's place in the table from `punto`
  // (the place found the time before, kept there): for speeds that change
  // little from one call to the next.
  double accelerazione(double v, size_t& punto) const;
};

// The side file: lines "lunghezza vettura, METRI" and "accelerazione,
// KM/H, M/S2" (a decimal comma only in the first, which has one value; a
// point in either), "#" starting a comment;
// what it gives replaces the default. `errori` has one message per line it
// refuses ("riga N: ..."), and then the train is the default.
struct lettura_treno {
  treno_moto treno;
  std::vector<std::string> errori;
};
lettura_treno leggi_treno(const std::string& testo);

// The name of the side file of a route and a train.
inline std::string nome_file_treno(const std::string& nome_linea, const std::string& numero_treno) {
  return nome_linea + "_" + numero_treno + "_treno.txt";
}

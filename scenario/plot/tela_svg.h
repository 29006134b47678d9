// Writing SVG as text: the few shapes the picture uses, escaped text, and the
// boxes with which labels keep clear of each other.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A rectangle in pixels, corners (x0, y0) top left and (x1, y1) bottom right.
struct scatola {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

// The boxes already taken by labels, markers and lines.
struct ingombri {
  std::vector<scatola> prese;

  bool libera(const scatola& s) const;
  void prendi(const scatola& s) { prese.push_back(s); }
};

// The width a text takes at font size `corpo`, estimated generously for the
// sans-serif face of the picture (capitals count wider).
double larghezza_testo(std::string_view utf8, double corpo);

// `t` with &, <, > and " written as XML entities.
std::string testo_xml(std::string_view t);

// A coordinate with one decimal and no trailing ".0".
std::string num(double v);

struct tela_svg {
  std::string corpo;

  void testo(double x, double y, std::string_view t, std::string_view attributi);
  void linea(double x1, double y1, double x2, double y2, std::string_view attributi);
  void cerchio(double x, double y, double r, std::string_view attributi);
  void rettangolo(const scatola& s, std::string_view attributi);
  void percorso(std::string_view d, std::string_view attributi);
  void polilinea(const std::vector<std::pair<double, double>>& punti, std::string_view attributi);
  void grezzo(std::string_view elemento) { corpo.append(elemento); }

  // The complete document of the given size in pixels, white background.
  std::string documento(double larghezza, double altezza) const;
};

// The picture of `scenario plot`: one SVG with the plan of the track drawn
// from the alignment (to scale, north up, with a scale bar), the stations,
// signals, tunnels and speed restrictions marked on it and the station names
// beside them, and under it the speed-limit and gradient profiles along the
// route with the kilometres of the kilometric count on the axis.
//
// Features are placed at the metre of their cell (cell × 50) on the
// alignment; stations at the position of their record. Labels that would
// overlap a placed label or the track are moved, and skipped when no place is
// free. The profiles stop where their last run of never-written cells (byte
// 0, the last three cells of a build) begins.
#pragma once

#include <string>

#include "format/ispeziona.h"

// An area of the picture, in pixels from its top left corner.
struct riquadro {
  double x = 0;
  double y = 0;
  double larghezza = 0;
  double altezza = 0;
};

// Plan coordinates in metres to pixels: one scale for both axes, y up.
struct trasformazione_pianta {
  double min_x = 0;
  double max_y = 0;
  double scala = 1;  // pixels per metre
  double sinistra = 0;
  double alto = 0;

  double px(double x) const { return sinistra + (x - min_x) * scala; }
  double py(double y) const { return alto + (max_y - y) * scala; }
};

// The largest scale at which every metre of `t` with both coordinates fits
// into `area`, centred across its width and touching its top. With no such
// metre: scale 1, origin at the area's top left.
trasformazione_pianta trasformazione_per(const tracciato_metri& t, riquadro area);

// Where the plan goes in the picture of `f`.
riquadro area_pianta(const file_scenario& f);

// The whole picture, UTF-8 SVG text. The track of the plan is the polyline
// with id "linea".
std::string disegno_svg(const file_scenario& f);

// The summary of a scenario's three files that `scenario inspect` prints: a
// plain text in Italian for the route author, one section per subject
// (files, identity and codes, route, train, stations, boards, cells by kind,
// speed restrictions, profiles).
#pragma once

#include <string>

#include "format/ispeziona.h"

// The whole summary, UTF-8, lines ending in "\n". The codes are recomputed
// from the identity texts of records 85 and 86 and the markers compared with
// the tool's constants; a difference is shown, not thrown.
std::string riassunto(const file_scenario& f);

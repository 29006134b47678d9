// The one way every document of a build is written: a line table that ends
// with the sentinel "riferimento fine del file", each line before it written
// in Windows-1252 with CR LF after it, into a file of the tool's folder.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/stato_scenario.h"

// Marks the end of a line table; never written to a file.
inline constexpr std::string_view fine_documento = "riferimento fine del file";

// The lines of a document as the source holds them (UTF-8), the sentinel last.
using tabella_righe = std::span<const std::string_view>;

// The file's bytes: each line before the sentinel in Windows-1252, followed by
// CR LF. A line that is not UTF-8, or that holds a character Windows-1252
// cannot hold (the control characters of its five undefined bytes among them),
// is a run-time failure naming the line.
std::string testo_documento(tabella_righe righe);

// Writes the document into the file `nome` of the tool's folder, replacing an
// earlier file of that name. Throws `guasto_esecuzione` on failure.
void scrivi_documento(const stato_scenario& s, const std::string& nome, tabella_righe righe);

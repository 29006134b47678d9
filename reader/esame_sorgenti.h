// A read-only walk over the two text sources, through the walker the loader
// uses: it places nothing and stops nowhere but at a read failure, so it
// tells, for every field of a source, which record the loader reads it into.
// The diagnostics name records with it and the warnings are computed from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "reader/cammino_sorgenti.h"
#include "reader/forme_record.h"
#include "reader/lettore_campi.h"

// A keyword field that no record test accepted.
struct campo_ignorato {
  std::string testo;
  size_t inizio = 0;
  bool generale = false;         // read in the general section of the line description
  bool curva_non_letta = false;  // a curve keyword, or one of its two values, while curves are not read
};

// Where the walk ended before the end of the file: the reader refused a field.
struct guasto_lettura {
  size_t campo = 0;                      // offset of the field refused (the file's size for a read past its end)
  std::string motivo;                    // the reader's own words
  std::optional<larghezza> bersaglio;    // width of the integer being read, when it was one
  std::optional<record_letto> in_corso;  // the record whose field it was, with the fields read before
};

struct esame_sorgente {
  std::vector<record_letto> record;  // in file order
  std::vector<campo_ignorato> ignorati;
  std::optional<size_t> campo_generale;  // the field holding "[generale]", when there is one
  std::optional<guasto_lettura> guasto;
  // What lies past the read failure, where the loader never reads: the walk
  // resumes at the start of the line after the refused field, in the same
  // section, as often as the reader refuses a field. Kept apart from the
  // lists above, which hold only what the loader's own walk reaches.
  std::vector<guasto_lettura> guasti_seguenti;
  std::vector<record_letto> record_seguenti;
  std::vector<campo_ignorato> ignorati_seguenti;
};

// The line description, with curves read as records only when `con_tracciato`.
esame_sorgente esamina_linea(const std::string& testo, bool con_tracciato);
esame_sorgente esamina_servizio(const std::string& testo);

// `e` with what lies past its read failure joined to its lists, in file
// order: for the warnings, which judge the whole text.
esame_sorgente intero_esame(const esame_sorgente& e);

// The record of `e` that has the field at `campo` (keyword or value), and the
// index of that value field (-1 for the keyword). Looks into the record in
// hand at a read failure too.
struct campo_di_record {
  const record_letto* record = nullptr;
  int indice = -1;
};
campo_di_record trova_campo(const esame_sorgente& e, size_t campo);

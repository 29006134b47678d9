// The scenario state: every datum of one build, from the identity set at
// start-up to the cells, records and alignment that the binary writers copy.
// Field order and widths of `cella` and `voce` are those of the track file and
// the scenario file (see compaction/formato_binario.h for the byte layouts).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Kinds of `cella::tipo_cella`.
namespace tipo {
inline constexpr uint8_t nessuno = 0;
inline constexpr uint8_t segnale = 1;
inline constexpr uint8_t fine_rallentamento = 2;
inline constexpr uint8_t inizio_rallentamento = 3;
inline constexpr uint8_t avviso_rallentamento = 4;
inline constexpr uint8_t avvicinamento_rallentamento = 5;
inline constexpr uint8_t indicatore_v_max = 6;
inline constexpr uint8_t stazione = 10;
inline constexpr uint8_t marca_galleria = 11;
inline constexpr uint8_t abbattimento = 12;
inline constexpr uint8_t abbattimento_nullo = 13;
inline constexpr uint8_t cartello = 14;
}  // namespace tipo

// One 50 m cell of the track model.
struct cella {
  uint8_t tipo_cella = 0;
  int16_t valore_1 = 0;
  int16_t valore_2 = 0;
  int16_t valore_3 = 0;
  int16_t valore_4 = 0;
  uint8_t tempo_segnale = 0;
  uint8_t avvicinamento = 0;
  uint8_t galleria = 0;
  uint8_t limite_velocita = 0;
  uint8_t pendenza_cella = 0;
  uint8_t aderenza_cella = 0;

  bool operator==(const cella&) const = default;
};

// A cell is free for a placement when it holds nothing or only a tunnel marker.
inline bool libera(const cella& c) {
  return c.tipo_cella == tipo::nessuno || c.tipo_cella == tipo::marca_galleria;
}

// One of the 87 scenario records: a station, a board text or general values.
struct voce {
  uint8_t tipo_voce = 0;
  int32_t numero_1 = 0;
  int32_t numero_2 = 0;
  int32_t numero_3 = 0;
  uint8_t dato_1 = 0;
  std::string testo;  // Windows-1252 bytes
  int16_t intero_1 = 0;
  int16_t intero_2 = 0;
  int16_t intero_3 = 0;
  int16_t intero_4 = 0;
  int16_t intero_5 = 0;
  uint8_t dato_2 = 0;
  uint8_t dato_3 = 0;
  uint8_t dato_4 = 0;
  uint8_t dato_5 = 0;
  int32_t numero_4 = 0;

  bool operator==(const voce&) const = default;
};

inline constexpr int numero_voci = 87;

// Type tags of a value of the alignment, as the alignment file writes them.
namespace etichetta {
inline constexpr uint8_t vuoto = 0;
inline constexpr uint8_t intero_16 = 2;
inline constexpr uint8_t doppio = 5;
}  // namespace etichetta

// The alignment: for every metre m from 0 to L the plan coordinates x(m) and
// y(m), each a tagged value. Held as two columns (tags and values) in the order
// of the alignment file, x(0..L) then y(0..L), so that the longest route
// (about two million values) takes nine bytes a value: the tag, which the
// file writes in 16 bits, is held in one byte. A value with tag `intero_16`
// holds its 16-bit integer exactly in `valori`.
struct tracciato_metri {
  int32_t ultimo_metro = 0;  // L
  std::vector<uint8_t> etichette;
  std::vector<double> valori;

  explicit tracciato_metri(int32_t l)
      : ultimo_metro(l),
        etichette(2 * (static_cast<size_t>(l) + 1), etichetta::vuoto),
        valori(2 * (static_cast<size_t>(l) + 1), 0.0) {}

  // Place of coordinate r (0 = x, 1 = y) of metre m.
  size_t posto(int32_t m, int r) const {
    return static_cast<size_t>(r) * (static_cast<size_t>(ultimo_metro) + 1) + static_cast<size_t>(m);
  }
  double x(int32_t m) const { return valori[posto(m, 0)]; }
  double y(int32_t m) const { return valori[posto(m, 1)]; }
  void imposta_doppio(int32_t m, double x, double y) {
    etichette[posto(m, 0)] = etichette[posto(m, 1)] = etichetta::doppio;
    valori[posto(m, 0)] = x;
    valori[posto(m, 1)] = y;
  }
  void imposta_intero(int32_t m, int16_t x, int16_t y) {
    etichette[posto(m, 0)] = etichette[posto(m, 1)] = etichetta::intero_16;
    valori[posto(m, 0)] = x;
    valori[posto(m, 1)] = y;
  }
};

// All data of one build. Starts empty: numbers 0, texts empty, no arrays.
struct stato_scenario {
  std::optional<tracciato_metri> tracciato;  // absent until the loader creates it
  std::vector<cella> celle;                  // empty = not created; else cells 0 to P
  std::array<voce, numero_voci> voci{};
  std::array<int32_t, 81> inizio_montagne{};
  std::array<int32_t, 81> fine_montagne{};
  int32_t numero_montagne = 0;
  int32_t scrivi_tracciato = 0;
  int32_t indice_interno = 0;
  std::string numero_treno;
  std::string nome_linea;
  std::string riga;
  int32_t ultimo_metro = 0;  // L
  int32_t ultima_cella = 0;  // P
  int32_t codice_errore = 0;
  int32_t posizione_errore = 0;

  // Where in the sources the last failure code was recorded: the source
  // (0 none, 1 line description, 2 service description) and the byte offset of
  // the first character of the field at fault in it. Read only by diagnostics;
  // never written to a file.
  int32_t sorgente_errore = 0;
  size_t campo_errore = 0;

  // Folder in which the documents and binary files are written and from which
  // the sources are read back: the folder of the tool's executable.
  std::filesystem::path cartella;
};

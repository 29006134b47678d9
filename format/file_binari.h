// The three binary files that the simulator loads, each built in memory from
// the scenario state and written into the tool's folder in one write
// (`scrivi_file_nuovo`: an earlier file of the same name stays intact when a
// write fails). Layouts: format/formato_binario.h.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/stato_scenario.h"

// nome_linea + "_linea.dat", from `tracciato`: written only when
// `scrivi_tracciato` is non-zero and `tracciato` exists; otherwise nothing is
// written and an earlier file is left in place.
void scrivi_file_allineamento(const stato_scenario& s);
// nome_linea + "_" + numero_treno + ".sim", from `voci`. A text longer than
// 65535 bytes throws `guasto_esecuzione` and writes nothing.
void scrivi_file_scenario(const stato_scenario& s);
// nome_linea + "_" + numero_treno + ".dat", from `celle`. Absent cells throw
// `guasto_esecuzione` and write nothing.
void scrivi_file_celle(const stato_scenario& s);

// The three files as one set into `s.cartella` (core/insieme_file.h): the
// alignment file (only when `scrivi_tracciato` is non-zero and `tracciato`
// exists), the scenario file and the track file, all replaced or none. Absent
// cells, a text too long or a file that cannot be written throw
// `guasto_esecuzione` with the earlier set intact. Returns the names written.
// With `allineamento_pronto`, the alignment file is that temporary file beside
// it, already complete (`file_temporaneo`), which the set takes and removes on
// a failure.
std::vector<std::string> scrivi_file_binari(const stato_scenario& s,
                                            const std::filesystem::path& allineamento_pronto = {});

// The set of several trains over one line into `linea.cartella`: the
// alignment file of `linea` (as above, or `allineamento_pronto`), then each
// train's scenario file and cells file, from the trains' states, in their
// order; all replaced or none, as `scrivi_file_binari` replaces its three.
// `celle_pronte`, when not empty, holds for each train the bytes of its
// cells file already made (`byte_celle` of its cells), or nothing where they
// are to be made here; `file_pronti`, its two files already written as
// temporary files beside their targets (`scrivi_temporaneo`), or empty paths.
// The files given ready are the set's from the call on: a failure removes
// them, as it removes the ones written here. Returns the names written.
struct file_pronti_treno {
  std::filesystem::path scenario;
  std::filesystem::path celle;
};
std::vector<std::string> scrivi_file_treni(const stato_scenario& linea, std::span<const stato_scenario* const> treni,
                                           const std::filesystem::path& allineamento_pronto = {},
                                           std::span<const std::string> celle_pronte = {},
                                           std::span<const file_pronti_treno> file_pronti = {});
// Removes the temporary files of `file_pronti` (those not empty).
void rimuovi_file_pronti(std::span<const file_pronti_treno> file_pronti) noexcept;

// The alignment file as pieces that follow each other: the runs of computed
// metres point straight into the slots of `t`, which must outlive them.
std::vector<std::string_view> pezzi_allineamento(const tracciato_metri& t);
// The same for the slots `da` to `a` - 1 of the block at `posti` (laid out as
// `tracciato_metri::posti`): their part of the file, from their tags alone.
std::vector<std::string_view> pezzi_posti(const char* posti, size_t da, size_t a);
// The bytes of one column of `valori` values (L + 1) when the alignment runs
// to its end: metres 0 and 1 hold the seeded integers, 2 to L - 2 the
// computed doubles, L - 1 and L nothing (compaction/allineamento.h). The y
// column starts there; a file written while it is computed relies on it.
uint64_t byte_colonna_completa(size_t valori);

// The bytes of each file: x(0..L) then y(0..L) as tagged values; the 87
// records; the cells 0 to P, 15 bytes each.
std::string byte_allineamento(const tracciato_metri& t);
std::string byte_scenario(const std::array<voce, numero_voci>& voci);
std::string byte_celle(const std::vector<cella>& celle);

// The inverse of each: decode(byte_...(x)) == x, and byte_...(decode(b)) == b
// for every `b` that decodes. Data that end inside an element, or that go on
// after the last one, throw `guasto_esecuzione` naming the byte. `l` is the
// last metre L, the route length of record 84 plus 7000.
tracciato_metri decodifica_allineamento(std::string_view bytes, int32_t l);
std::array<voce, numero_voci> decodifica_scenario(std::string_view bytes);
std::vector<cella> decodifica_celle(std::string_view bytes);

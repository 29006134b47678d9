#include "scenario/lsp/testo_editore.h"

#include <algorithm>
#include <string_view>

#include "core/codifica_testo.h"

namespace {

bool continuazione(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the UTF-8 character at `i`; 1 for a byte that starts none.
size_t lunghezza_utf8(std::string_view t, size_t i) {
  const auto c = static_cast<unsigned char>(t[i]);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (n == 1 || i + n > t.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if (!continuazione(static_cast<unsigned char>(t[i + k]))) return 1;
  return n;
}

void segna_righe(testo_editore& t) {
  t.inizi_riga = {0};
  const std::string& u = t.utf8;
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n') ++i;
    if (u[i] == '\n' || u[i] == '\r') t.inizi_riga.push_back(static_cast<uint32_t>(i + 1));
  }
}

// The UTF-16 column of every character `inizi` points at, in one pass, so
// that a position costs no walk along its line.
void segna_colonne(testo_editore& t) {
  const std::string& u = t.utf8;
  t.colonne16.resize(t.inizi.size());
  size_t riga = 0, pos = 0;
  uint32_t colonna = 0;
  auto a_capo = [&] {
    while (riga + 1 < t.inizi_riga.size() && pos >= t.inizi_riga[riga + 1]) {
      ++riga;
      colonna = 0;
    }
  };
  for (size_t i = 0; i < t.inizi.size(); ++i) {
    a_capo();
    while (pos < t.inizi[i]) {
      const size_t n = lunghezza_utf8(u, pos);
      colonna += n == 4 ? 2 : 1;
      pos += n;
      a_capo();
    }
    t.colonne16[i] = colonna;
  }
}

// One byte per character of `t.utf8`, each from `byte_del` (nullopt: "?").
template <typename F>
void un_byte_per_carattere(testo_editore& t, F byte_del) {
  const std::string& u = t.utf8;
  t.byte.reserve(u.size());
  t.inizi.reserve(u.size() + 1);
  for (size_t i = 0; i < u.size();) {
    const size_t n = lunghezza_utf8(u, i);
    t.inizi.push_back(static_cast<uint32_t>(i));
    if (n == 1 && static_cast<unsigned char>(u[i]) < 0x80) {
      t.byte += u[i];
    } else if (const std::optional<char> b = byte_del(std::string_view(u).substr(i, n))) {
      t.byte += *b;
    } else {
      t.assenti.push_back({t.byte.size(), u.substr(i, n)});
      t.byte += '?';
    }
    i += n;
  }
  t.inizi.push_back(static_cast<uint32_t>(u.size()));
}

size_t unita(size_t n, unita_posizione p) { return p == unita_posizione::utf8 ? n : n == 4 ? 2 : 1; }

}  // namespace

testo_editore da_editore(std::string utf8) {
  testo_editore t;
  t.utf8 = std::move(utf8);
  un_byte_per_carattere(t, [](std::string_view c) -> std::optional<char> {
    const testo_1252 r = converti_in_1252(c, byte_non_definiti::rifiutati);
    if (r.ostacolo != ostacolo_1252::nessuno || r.byte.size() != 1) return std::nullopt;
    return r.byte[0];
  });
  segna_righe(t);
  segna_colonne(t);
  return t;
}

testo_editore da_disco(std::string byte, const std::string& visto) {
  testo_editore t = da_editore(visto);
  if (t.assenti.empty() && t.byte == byte) return t;
  t.assenti.clear();
  if (byte == visto) {
    // UTF-8 on the disk: every byte stands on the character it is part of.
    t.inizi.assign(byte.size() + 1, static_cast<uint32_t>(byte.size()));
    for (size_t i = 0; i < byte.size();) {
      const size_t n = lunghezza_utf8(byte, i);
      for (size_t k = 0; k < n; ++k) t.inizi[i + k] = static_cast<uint32_t>(i);
      i += n;
    }
    t.byte = std::move(byte);
    segna_colonne(t);
    return t;
  }
  t = testo_editore{};
  t.utf8 = utf8_da_1252(byte);
  un_byte_per_carattere(t, [](std::string_view) -> std::optional<char> { return '?'; });
  t.byte = std::move(byte);
  segna_righe(t);
  segna_colonne(t);
  return t;
}

posizione_lsp posizione_di(const testo_editore& t, size_t byte, unita_posizione u) {
  const size_t k = std::min(byte, t.inizi.size() - 1);
  const size_t fino = t.inizi[k];
  const auto r = std::upper_bound(t.inizi_riga.begin(), t.inizi_riga.end(), fino) - 1;
  return {static_cast<size_t>(r - t.inizi_riga.begin()), u == unita_posizione::utf8 ? fino - *r : t.colonne16[k]};
}

size_t byte_di(const testo_editore& t, posizione_lsp p, unita_posizione u) {
  if (p.riga >= t.inizi_riga.size()) return t.byte.size();
  size_t i = t.inizi_riga[p.riga];
  for (size_t contate = 0; i < t.utf8.size() && contate < p.carattere;) {
    if (t.utf8[i] == '\r' || t.utf8[i] == '\n') break;
    const size_t n = lunghezza_utf8(t.utf8, i);
    contate += unita(n, u);
    i += n;
  }
  return static_cast<size_t>(std::lower_bound(t.inizi.begin(), t.inizi.end(), static_cast<uint32_t>(i)) -
                             t.inizi.begin());
}

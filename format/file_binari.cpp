#include "format/file_binari.h"

#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/insieme_file.h"
#include "core/nomi_file.h"
#include "format/formato_binario.h"

namespace {

// Bytes that a tagged value takes at the least (an empty one: its tag).
constexpr size_t byte_minimi_valore = 2;

}  // namespace

std::vector<std::string_view> pezzi_posti(const char* posti, size_t da, size_t a) {
  static const std::string zeri(size_t{1} << 16, '\0');
  constexpr size_t passo = tracciato_metri::byte_per_posto;
  auto etichetta_di = [&](size_t i) { return static_cast<uint8_t>(posti[i * passo]); };
  std::vector<std::string_view> pezzi;
  for (size_t i = da; i < a;) {
    const uint8_t e = etichetta_di(i);
    size_t j = i + 1;
    if (e == etichetta::doppio) {
      while (j < a && etichetta_di(j) == etichetta::doppio) ++j;
      pezzi.emplace_back(posti + i * passo, (j - i) * passo);
    } else if (e == etichetta::vuoto) {
      while (j < a && etichetta_di(j) == etichetta::vuoto && (j - i) * 2 < zeri.size()) ++j;
      pezzi.emplace_back(zeri.data(), (j - i) * 2);
    } else {
      pezzi.emplace_back(posti + i * passo, byte_valore_etichettato(e));
    }
    i = j;
  }
  return pezzi;
}

std::vector<std::string_view> pezzi_allineamento(const tracciato_metri& t) {
  if (t.ultimo_metro < 0 || t.numero_valori() != 2 * (static_cast<size_t>(t.ultimo_metro) + 1))
    throw guasto_esecuzione("allineamento incoerente: le colonne non hanno 2 (L + 1) valori");
  const char* posti = t.posti.data();
  std::vector<std::string_view> pezzi;
  auto aggiungi = [&](size_t da, size_t a) {
    for (std::string_view p : pezzi_posti(posti, da, a)) pezzi.push_back(p);
  };
  // A column whose doubles follow each other, as its record says, gives them
  // as one piece without reading a tag: they are already the file's bytes.
  size_t i = 0;
  for (const tracciato_metri::doppi_colonna& d : t.doppi) {
    if (!d.contigui()) continue;
    aggiungi(i, d.primo);
    pezzi.emplace_back(posti + d.primo * tracciato_metri::byte_per_posto, d.quanti * tracciato_metri::byte_per_posto);
    i = d.ultimo + 1;
  }
  aggiungi(i, t.numero_valori());
  return pezzi;
}

std::string byte_allineamento(const tracciato_metri& t) {
  std::string b;
  for (std::string_view p : pezzi_allineamento(t)) b += p;
  return b;
}

std::string byte_scenario(const std::array<voce, numero_voci>& voci) {
  std::string b;
  scrittore_le w{b};
  for (const voce& v : voci) campi_voce(v, w);
  return b;
}

std::string byte_celle(const std::vector<cella>& celle) {
  std::string b;
  b.reserve(celle.size() * byte_per_cella);
  scrittore_le w{b};
  for (const cella& c : celle) campi_cella(c, w);
  return b;
}

tracciato_metri decodifica_allineamento(std::string_view bytes, int32_t l) {
  if (l < 0) throw guasto_esecuzione("file di allineamento: ultimo metro negativo " + std::to_string(l));
  const size_t valori = 2 * (static_cast<size_t>(l) + 1);
  // Checked before the alignment is created, so that a short file cannot ask
  // for a huge array.
  if (bytes.size() < valori * byte_minimi_valore)
    throw guasto_esecuzione("file di allineamento di " + std::to_string(bytes.size()) + " byte: per l'ultimo metro " +
                            std::to_string(l) + " ne servono almeno " + std::to_string(valori * byte_minimi_valore));
  tracciato_metri t(l);
  lettore_le r{bytes};
  for (size_t i = 0; i < valori; ++i) {
    r.inizia("valore", i);
    uint16_t tag = 0;
    double valore = 0;
    leggi_valore_etichettato(r, tag, valore);
    t.imposta(i, static_cast<uint8_t>(tag), valore);  // only 0, 2 and 5 get past the reader
  }
  r.verifica_fine("file di allineamento");
  return t;
}

std::array<voce, numero_voci> decodifica_scenario(std::string_view bytes) {
  std::array<voce, numero_voci> voci{};
  lettore_le r{bytes};
  for (size_t i = 0; i < voci.size(); ++i) {
    r.inizia("record", i);
    campi_voce(voci[i], r);
  }
  r.verifica_fine("file di scenario");
  return voci;
}

std::vector<cella> decodifica_celle(std::string_view bytes) {
  std::vector<cella> celle((bytes.size() + byte_per_cella - 1) / byte_per_cella);
  lettore_le r{bytes};
  for (size_t i = 0; i < celle.size(); ++i) {
    r.inizia("cella", i);
    campi_cella(celle[i], r);
  }
  return celle;
}

void scrivi_file_allineamento(const stato_scenario& s) {
  // With the flag set the loader creates the alignment together with the
  // cells; when it stopped before that, the pass has already failed on the
  // missing cells, so there is no alignment to write here.
  if (s.scrivi_tracciato == 0 || !s.tracciato) return;
  scrivi_file_nuovo(percorso_in_cartella(s, nome_file_allineamento(s)), pezzi_allineamento(*s.tracciato));
}

void scrivi_file_scenario(const stato_scenario& s) {
  scrivi_file_nuovo(percorso_in_cartella(s, nome_file_scenario(s)), byte_scenario(s.voci));
}

void scrivi_file_celle(const stato_scenario& s) {
  if (s.celle.empty())
    throw guasto_esecuzione("impossibile scrivere il file " + nome_file_celle(s) + ": nessuna cella del percorso");
  scrivi_file_nuovo(percorso_in_cartella(s, nome_file_celle(s)), byte_celle(s.celle));
}

std::vector<std::string> scrivi_file_binari(const stato_scenario& s, const std::filesystem::path& allineamento_pronto) {
  if (s.celle.empty())
    throw guasto_esecuzione("impossibile scrivere il file " + nome_file_celle(s) + ": nessuna cella del percorso");
  const std::string scenario = byte_scenario(s.voci);
  const std::string celle = byte_celle(s.celle);
  std::vector<file_insieme> insieme;
  if (!allineamento_pronto.empty())
    insieme.push_back({nome_file_allineamento(s), {}, allineamento_pronto});
  else if (s.scrivi_tracciato != 0 && s.tracciato)
    insieme.push_back({nome_file_allineamento(s), pezzi_allineamento(*s.tracciato)});
  insieme.push_back({nome_file_scenario(s), {scenario}});
  insieme.push_back({nome_file_celle(s), {celle}});
  scrivi_insieme(s.cartella, {s.nome_linea, s.numero_treno}, insieme);
  std::vector<std::string> nomi;
  for (const file_insieme& f : insieme) nomi.push_back(f.nome);
  return nomi;
}

std::vector<std::string> scrivi_file_treni(const stato_scenario& linea, std::span<const stato_scenario* const> treni,
                                           const std::filesystem::path& allineamento_pronto,
                                           std::span<const std::string> celle_pronte,
                                           std::span<const file_pronti_treno> file_pronti) {
  identita_insieme id{linea.nome_linea, ""};
  std::vector<file_insieme> insieme;
  std::vector<std::string> fatti;  // the bytes made here
  fatti.reserve(2 * treni.size());
  try {
    if (!allineamento_pronto.empty())
      insieme.push_back({nome_file_allineamento(linea), {}, allineamento_pronto});
    else if (linea.scrivi_tracciato != 0 && linea.tracciato)
      insieme.push_back({nome_file_allineamento(linea), pezzi_allineamento(*linea.tracciato)});
    for (size_t i = 0; i < treni.size(); ++i) {
      const stato_scenario* t = treni[i];
      if (t->celle.empty())
        throw guasto_esecuzione("impossibile scrivere il file " + nome_file_celle(*t) + ": nessuna cella del percorso");
      (id.numero_treno.empty() ? id.numero_treno : id.altri_treni.emplace_back()) = t->numero_treno;
      if (i < file_pronti.size() && !file_pronti[i].scenario.empty() && !file_pronti[i].celle.empty()) {
        insieme.push_back({nome_file_scenario(*t), {}, file_pronti[i].scenario});
        insieme.push_back({nome_file_celle(*t), {}, file_pronti[i].celle});
        continue;
      }
      insieme.push_back({nome_file_scenario(*t), {fatti.emplace_back(byte_scenario(t->voci))}});
      const bool pronte = i < celle_pronte.size() && !celle_pronte[i].empty();
      insieme.push_back({nome_file_celle(*t),
                         {pronte ? std::string_view(celle_pronte[i]) : fatti.emplace_back(byte_celle(t->celle))}});
    }
  } catch (...) {
    rimuovi_file_pronti(file_pronti);
    throw;
  }
  scrivi_insieme(linea.cartella, id, insieme);
  std::vector<std::string> nomi;
  for (const file_insieme& f : insieme) nomi.push_back(f.nome);
  return nomi;
}

void rimuovi_file_pronti(std::span<const file_pronti_treno> file_pronti) noexcept {
  for (const file_pronti_treno& f : file_pronti) {
    if (!f.scenario.empty()) rimuovi_temporaneo(f.scenario);
    if (!f.celle.empty()) rimuovi_temporaneo(f.celle);
  }
}

uint64_t byte_colonna_completa(size_t valori) {
  return 2 * byte_valore_etichettato(etichetta::intero_16) + (valori - 4) * byte_valore_etichettato(etichetta::doppio) +
         2 * byte_valore_etichettato(etichetta::vuoto);
}

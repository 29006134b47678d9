#include "route/elementi_percorso.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "compaction/memo_montagna.h"
#include "format/ispeziona.h"

namespace {

struct riferimento {
  int record;
  double inizio;
  double valore;
};

// The references in use, by start, and by record number among equal starts.
std::vector<riferimento> riferimenti_in_uso(const std::array<voce, numero_voci>& voci) {
  std::vector<riferimento> r;
  for (int i = record_voce::progressive; i < record_voce::progressive + 3; ++i) {
    const voce& v = voci[static_cast<size_t>(i)];
    if (v.numero_1 != 0 || v.numero_2 != 0 || v.numero_3 != 0) r.push_back({i, double(v.numero_1), double(v.numero_2)});
  }
  std::stable_sort(r.begin(), r.end(), [](const riferimento& a, const riferimento& b) { return a.inizio < b.inizio; });
  return r;
}

bool solo_testo(const voce& v) {
  voce senza_testo = v;
  senza_testo.testo.clear();
  return !v.testo.empty() && senza_testo == voce{};
}

rallentamento_letto rallentamento_da(const std::vector<cella>& celle, size_t s) {
  rallentamento_letto r;
  r.inizio = s;
  r.velocita = celle[s].valore_1;
  r.d_v = celle[s].valore_2;
  r.f_tt = celle[s].valore_3;
  for (size_t i = s + 1; i < celle.size() && celle[i].tipo_cella != tipo::inizio_rallentamento; ++i)
    if (celle[i].tipo_cella == tipo::fine_rallentamento) {
      r.fine = i;
      break;
    }
  // The warning is 24 cells before the start on the 50 m grid, one more or
  // less off it; the nearest to 24 wins.
  const int64_t is = static_cast<int64_t>(s);
  for (int64_t d : {24, 23, 25})
    if (is - d >= 0 && celle[static_cast<size_t>(is - d)].tipo_cella == tipo::avviso_rallentamento) {
      r.avviso = static_cast<size_t>(is - d);
      break;
    }
  if (r.avviso)
    for (int64_t i = static_cast<int64_t>(*r.avviso) - 1;
         i >= 0 && r.avvicinamenti < 4 && celle[static_cast<size_t>(i)].tipo_cella == tipo::avvicinamento_rallentamento;
         --i)
      ++r.avvicinamenti;
  return r;
}

}  // namespace

std::vector<tratto_chilometrico> tratti_chilometrici(const std::array<voce, numero_voci>& voci) {
  std::vector<tratto_chilometrico> t;
  for (const riferimento& r : riferimenti_in_uso(voci))
    if (t.empty() || r.inizio > t.back().inizio) t.push_back({r.inizio, r.valore});
  if (t.empty()) t.push_back({0, 0});
  return t;
}

double chilometro(const std::array<voce, numero_voci>& voci, double posizione) {
  const std::vector<tratto_chilometrico> t = tratti_chilometrici(voci);
  const tratto_chilometrico* in_vigore = &t.front();
  for (const tratto_chilometrico& r : t)
    if (r.inizio <= posizione) in_vigore = &r;
  return posizione + in_vigore->valore;
}

std::string testo_chilometro(double metri) {
  const double m = std::nearbyint(metri);
  const long long intero = std::llabs(static_cast<long long>(m));
  char testo[40];
  std::snprintf(testo, sizeof testo, "%s%lld+%03lld", m < 0 ? "-" : "", intero / 1000, intero % 1000);
  return testo;
}

std::vector<int> record_stazioni(const std::array<voce, numero_voci>& voci) {
  const std::vector<int> cartelli = record_cartelli(voci);
  const int limite = cartelli.empty() ? record_voce::primo_cartello + 1 : cartelli.back();
  std::vector<int> r;
  for (int i = 1; i < limite && !(voci[static_cast<size_t>(i)] == voce{}); ++i) r.push_back(i);
  return r;
}

std::vector<int> record_cartelli(const std::array<voce, numero_voci>& voci) {
  std::vector<int> r;
  for (int i = record_voce::primo_cartello; i >= 1 && solo_testo(voci[static_cast<size_t>(i)]); --i) r.push_back(i);
  return r;
}

std::optional<size_t> cella_del_record(const std::vector<cella>& celle, uint8_t tipo_cella, int r) {
  for (size_t i = 0; i < celle.size(); ++i)
    if (celle[i].tipo_cella == tipo_cella && celle[i].valore_1 == r) return i;
  return std::nullopt;
}

std::vector<rallentamento_letto> rallentamenti_di(const std::vector<cella>& celle) {
  std::vector<rallentamento_letto> r;
  for (size_t i = 0; i < celle.size(); ++i)
    if (celle[i].tipo_cella == tipo::inizio_rallentamento) r.push_back(rallentamento_da(celle, i));
  return r;
}

std::vector<tratto_galleria> gallerie_di(const std::vector<cella>& celle) {
  std::vector<tratto_galleria> t;
  for (size_t i = 0; i < celle.size(); ++i) {
    const uint8_t g = celle[i].galleria;
    if (g == 0) continue;
    if (!t.empty() && t.back().ultima + 1 == i && t.back().galleria == g)
      t.back().ultima = i;
    else
      t.push_back({i, i, g});
  }
  return t;
}

std::vector<tratto_montagna> gallerie_per_montagna(const stato_scenario& s) {
  // The last tunnel to write each cell, as the loader wrote them in order.
  std::vector<int> autore(s.celle.size(), 0);
  const int n = std::clamp(s.numero_montagne, 0, massimo_montagne);
  for (int k = 1; k <= n; ++k) {
    const celle_montagna m =
        celle_di_montagna(s.inizio_montagne[static_cast<size_t>(k)], s.fine_montagne[static_cast<size_t>(k)]);
    const int64_t a = std::min<int64_t>(m.ultima, static_cast<int64_t>(s.celle.size()) - 1);
    for (int64_t i = std::max<int64_t>(m.prima, 0); i <= a; ++i) autore[static_cast<size_t>(i)] = k;
  }
  std::vector<tratto_montagna> t;
  for (size_t i = 0; i < s.celle.size(); ++i) {
    const uint8_t g = s.celle[i].galleria;
    if (g == 0) continue;
    if (!t.empty() && t.back().tratto.ultima + 1 == i && t.back().tratto.galleria == g &&
        t.back().montagna == autore[i])
      t.back().tratto.ultima = i;
    else
      t.push_back({{i, i, g}, autore[i]});
  }
  return t;
}

std::vector<cambio_profilo> cambi_di(const std::vector<cella>& celle, uint8_t cella::*campo) {
  std::vector<cambio_profilo> c;
  for (size_t i = 0; i < celle.size(); ++i)
    if (i == 0 || celle[i].*campo != celle[i - 1].*campo) c.push_back({i, celle[i].*campo});
  return c;
}

std::vector<gradino_profilo> gradini_di(const std::vector<cella>& celle, uint8_t cella::*campo) {
  size_t fine = celle.size();
  while (fine > 0 && celle[fine - 1].*campo == 0) --fine;
  std::vector<gradino_profilo> g;
  for (const cambio_profilo& c : cambi_di(celle, campo)) {
    if (c.cella >= fine) break;
    if (!g.empty()) g.back().a = c.cella;
    g.push_back({c.cella, 0, c.valore});
  }
  if (!g.empty()) g.back().a = fine;
  return g;
}

const char* nome_tipo_cella(uint8_t tipo_cella) {
  switch (tipo_cella) {
    case tipo::nessuno: return "nessuno";
    case tipo::segnale: return "segnale";
    case tipo::fine_rallentamento: return "fine di rallentamento";
    case tipo::inizio_rallentamento: return "inizio di rallentamento";
    case tipo::avviso_rallentamento: return "avviso di rallentamento";
    case tipo::avvicinamento_rallentamento: return "avvicinamento di rallentamento";
    case tipo::indicatore_v_max: return "indicatore di velocità massima";
    case tipo::stazione: return "stazione";
    case tipo::marca_galleria: return "marca di galleria";
    case tipo::abbattimento: return "abbattimento";
    case tipo::abbattimento_nullo: return "abbattimento senza valore";
    case tipo::cartello: return "cartello";
  }
  return "";
}

std::string testo_orario(int64_t secondi) {
  const int64_t s = secondi < 0 ? -secondi : secondi;
  char testo[40];
  std::snprintf(testo, sizeof testo, "%s%02lld:%02lld:%02lld", secondi < 0 ? "-" : "", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return testo;
}

bool presente(const tracciato_metri& t, int32_t m) {
  return t.etichetta_di(t.posto(m, 0)) != etichetta::vuoto && t.etichetta_di(t.posto(m, 1)) != etichetta::vuoto;
}

std::optional<std::pair<int32_t, int32_t>> metri_presenti(const tracciato_metri& t) {
  // Counted in 64 bits, so that a walk to the last metre cannot overflow.
  int64_t primo = 0, ultimo = t.ultimo_metro;
  while (primo <= t.ultimo_metro && !presente(t, static_cast<int32_t>(primo))) ++primo;
  if (primo > t.ultimo_metro) return std::nullopt;
  while (!presente(t, static_cast<int32_t>(ultimo))) --ultimo;
  return std::pair{static_cast<int32_t>(primo), static_cast<int32_t>(ultimo)};
}

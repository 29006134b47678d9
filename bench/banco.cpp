// The benchmark of the command as authors run it: `scenario build` of the
// embedded sources and of generated routes of 125, 250, 500 and 1000 km, each
// run as a whole process next to a baseline process that only writes the same
// three binary files from memory (`banco_scrittura`), the two in turn; and the
// windowed tool without its window next to the write of its eight files.
// Usage:
//
//   banco [ripetizioni]    median of `ripetizioni` rounds, each case once a round (15)
//
// Exit status: 0 when the targets are met (time and memory on the longest
// route, linear growth), 1 when one is missed, 2 when a step fails.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "test_support/percorso_generato.h"
#include "bench/processo.h"
#include "compaction/memorizza_percorso.h"
#include "core/cartella_temporanea.h"
#include "core/costanti.h"
#include "core/guasti.h"
#include "core/nomi_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t caso_incorporato = 0;
const std::vector<int32_t> casi = {caso_incorporato, 125000, 250000, 500000, lunghezza_massima};

// The targets: on the longest route the command takes at most this many times
// the write of its bytes, and its peak resident set is at most this many
// times its largest output file plus the resident set of the program that
// does nothing; from one generated length to the next, the cost of each
// further kilometre (time and peak resident set) stays within this fraction
// of its cost from 125 to 250 km.
constexpr double tempo_massimo_su_base = 1.3;
constexpr double rss_massimo_su_uscita = 1.2;
constexpr double scarto_lineare = 0.25;

struct mediane {
  double tempo_ms = 0;
  double cpu_ms = 0;
  double rss_mb = 0;
};

struct risultato {
  int32_t caso = 0;
  double km = 0;
  double uscita_mb = 0;   // the three binary files
  double massimo_mb = 0;  // the largest of them
  mediane costruzione;
  mediane base;
  mediane base_a_pezzi;  // the baseline writing the alignment file as the build does
};

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double mb_kib(int64_t kib) { return static_cast<double>(kib) * 1024 / 1e6; }
double ms_ns(int64_t ns) { return static_cast<double>(ns) / 1e6; }

// The median of each figure over the runs.
mediane mediane_di(const std::vector<misura_processo>& misure) {
  std::vector<double> t, c, r;
  for (const misura_processo& m : misure)
    t.push_back(ms_ns(m.tempo_ns)), c.push_back(ms_ns(m.cpu_ns)), r.push_back(mb_kib(m.rss_kib));
  return {mediana(t), mediana(c), mediana(r)};
}

// The baseline's figures less what it spent reading the bytes it writes,
// which it prints: wall time, then processor time.
misura_processo base_senza_lettura(misura_processo m) {
  size_t fine = 0;
  m.tempo_ns -= std::stoll(m.uscita, &fine);
  m.cpu_ns -= std::stoll(m.uscita.substr(fine));
  return m;
}

stato_scenario identita_in(const fs::path& cartella) {
  stato_scenario s;
  imposta_identita(s);
  s.cartella = cartella;
  return s;
}

std::vector<std::string> nomi_binari(const stato_scenario& s) {
  return {nome_file_allineamento(s), nome_file_scenario(s), nome_file_celle(s)};
}

// Copies the binary files of `da` into `a` and sets the sizes of `r`.
void tieni_riferimento(const fs::path& da, const fs::path& a, const std::vector<std::string>& nomi, risultato& r) {
  for (const std::string& n : nomi) {
    fs::copy_file(da / n, a / n, fs::copy_options::overwrite_existing);
    const double mb = static_cast<double>(fs::file_size(a / n)) / 1e6;
    r.uscita_mb += mb;
    r.massimo_mb = std::max(r.massimo_mb, mb);
  }
}

std::vector<std::string> argomenti_base(const fs::path& da, const fs::path& a, const std::vector<std::string>& singoli,
                                        const std::vector<std::string>& insieme, bool a_pezzi = false) {
  std::vector<std::string> v = {ESEGUIBILE_SCRITTURA};
  if (a_pezzi) v.push_back("--a-pezzi");
  v.insert(v.end(), {da.string(), a.string()});
  v.insert(v.end(), singoli.begin(), singoli.end());
  v.push_back("--");
  v.insert(v.end(), insieme.begin(), insieme.end());
  return v;
}

// One case: its folder, the two commands it alternates, the runs so far.
struct caso_banco {
  std::unique_ptr<cartella_temporanea> cartella;
  std::vector<std::string> costruzione;   // the measured command
  std::vector<std::string> base;          // its baseline
  std::vector<std::string> base_a_pezzi;  // the same with the alignment file in parts (builds only)
  fs::path dove;                          // where they run
  risultato r;
  std::vector<misura_processo> costruzioni, basi, basi_a_pezzi;

  // One build and its baselines, in turn.
  void esegui() {
    costruzioni.push_back(esegui_misurato(costruzione, dove));
    basi.push_back(base_senza_lettura(esegui_misurato(base, dove)));
    if (!base_a_pezzi.empty()) basi_a_pezzi.push_back(base_senza_lettura(esegui_misurato(base_a_pezzi, dove)));
  }
  void concludi() {
    r.costruzione = mediane_di(costruzioni);
    r.base = mediane_di(basi);
    if (!basi_a_pezzi.empty()) r.base_a_pezzi = mediane_di(basi_a_pezzi);
  }
};

// `scenario build` of one case: the sources in sorgenti/, the files into
// uscita/, their first build (not counted) kept in riferimento/ for the
// baseline.
caso_banco prepara_build(int32_t caso) {
  caso_banco b;
  b.cartella = std::make_unique<cartella_temporanea>("banco");
  b.dove = b.cartella->percorso;
  const fs::path sorgenti = b.dove / "sorgenti", uscita = b.dove / "uscita", riferimento = b.dove / "riferimento";
  for (const fs::path& p : {sorgenti, uscita, riferimento}) fs::create_directory(p);
  const stato_scenario s = identita_in(sorgenti);
  if (caso == caso_incorporato)
    scrivi_documenti(s);
  else
    scrivi_sorgenti_generate(s, caso);
  b.costruzione = {ESEGUIBILE_SCENARIO,
                   "build",
                   (sorgenti / nome_descrizione_linea(s)).string(),
                   (sorgenti / nome_descrizione_servizio(s)).string(),
                   "-o",
                   uscita.string()};
  b.r.caso = caso;
  b.r.km = caso == caso_incorporato ? 103.0 : caso / 1000.0;
  esegui_misurato(b.costruzione, b.dove);
  tieni_riferimento(uscita, riferimento, nomi_binari(s), b.r);
  b.base = argomenti_base(riferimento, uscita, {}, nomi_binari(s));
  b.base_a_pezzi = argomenti_base(riferimento, uscita, {}, nomi_binari(s), true);
  return b;
}

// The windowed tool, without a display, from a copy of it in strumento/ (it
// writes beside its executable); the baseline writes its five documents and
// its three binary files. Only in a build with the windowed tool.
[[maybe_unused]] caso_banco prepara_strumento(const char* eseguibile) {
  caso_banco b;
  b.cartella = std::make_unique<cartella_temporanea>("banco");
  const fs::path strumento = b.cartella->percorso / "strumento", riferimento = b.cartella->percorso / "riferimento";
  for (const fs::path& p : {strumento, riferimento}) fs::create_directory(p);
  fs::copy_file(eseguibile, strumento / "crea_scenario");
  b.dove = strumento;
  b.costruzione = {(strumento / "crea_scenario").string()};
  b.r.km = 103.0;
  esegui_misurato(b.costruzione, b.dove);
  const stato_scenario s = identita_in(riferimento);
  scrivi_documenti(s);
  tieni_riferimento(strumento, riferimento, nomi_binari(s), b.r);
  const std::array<std::string, 5> documenti = nomi_documenti(s);
  b.base = argomenti_base(riferimento, strumento, {documenti.begin(), documenti.end()}, nomi_binari(s));
  return b;
}

const char* nome(const risultato& r) { return r.caso == caso_incorporato ? "incorporato" : "generato"; }

void stampa(const std::vector<risultato>& rr, const risultato* strumento, double proprio_mb, int ripetizioni) {
  std::printf(
      "scenario build e la sola scrittura dei suoi file (base), processi interi, in alternanza;\n"
      "mediana di %d esecuzioni; MB = 10^6 byte. RSS di `scenario --version`: %.1f MB\n\n",
      ripetizioni, proprio_mb);
  std::printf("%-12s %5s %9s %9s %9s %8s %7s %9s %9s %10s %9s %8s\n", "caso", "km", "uscita MB", "massimo", "build ms",
              "base ms", "b/base", "CPU b. ms", "CPU base", "RSS b. MB", "RSS base", "RSS/lim.");
  for (const risultato& r : rr) {
    const double limite = rss_massimo_su_uscita * r.massimo_mb + proprio_mb;
    std::printf("%-12s %5.0f %9.3f %9.3f %9.2f %8.2f %7.2f %9.2f %9.2f %10.1f %9.1f %8.2f\n", nome(r), r.km,
                r.uscita_mb, r.massimo_mb, r.costruzione.tempo_ms, r.base.tempo_ms,
                r.costruzione.tempo_ms / r.base.tempo_ms, r.costruzione.cpu_ms, r.base.cpu_ms, r.costruzione.rss_mb,
                r.base.rss_mb, r.costruzione.rss_mb / limite);
  }
  std::printf("\n%-14s %12s %9s %10s %9s %10s %9s\n", "tratto", "build ms/km", "rapporto", "CPU ms/km", "rapporto",
              "RSS KB/km", "rapporto");
  // The cost of each further kilometre, from one length to the next, and
  // its ratio to the cost from 125 to 250 km.
  auto per_km = [&](size_t i, double mediane::*campo) {
    return (rr[i].costruzione.*campo - rr[i - 1].costruzione.*campo) / (rr[i].km - rr[i - 1].km);
  };
  for (size_t i = 2; i < rr.size(); ++i) {
    const double t = per_km(i, &mediane::tempo_ms), c = per_km(i, &mediane::cpu_ms), m = per_km(i, &mediane::rss_mb);
    std::printf("%4.0f -> %4.0f km %12.4f %9.2f %10.4f %9.2f %10.2f %9.2f\n", rr[i - 1].km, rr[i].km, t,
                t / per_km(2, &mediane::tempo_ms), c, c / per_km(2, &mediane::cpu_ms), m * 1e3,
                m / per_km(2, &mediane::rss_mb));
  }
  // The build next to a baseline that writes the alignment file as the build
  // does, in parts with each part's write to the disk started at once.
  std::printf("\n%-12s %5s %9s %15s %14s %9s\n", "caso", "km", "build ms", "base a pezzi ms", "b/base a pezzi",
              "CPU base");
  for (const risultato& r : rr)
    std::printf("%-12s %5.0f %9.2f %15.2f %14.2f %9.2f\n", nome(r), r.km, r.costruzione.tempo_ms,
                r.base_a_pezzi.tempo_ms, r.costruzione.tempo_ms / r.base_a_pezzi.tempo_ms, r.base_a_pezzi.cpu_ms);
  if (strumento != nullptr) {
    const risultato& r = *strumento;
    std::printf(
        "\ncrea_scenario senza finestra (otto file, %.3f MB): %.2f ms, scrittura degli otto file %.2f ms "
        "(%.2f); CPU %.2f ms; RSS %.1f MB (base %.1f MB)\n",
        r.uscita_mb, r.costruzione.tempo_ms, r.base.tempo_ms, r.costruzione.tempo_ms / r.base.tempo_ms,
        r.costruzione.cpu_ms, r.costruzione.rss_mb, r.base.rss_mb);
  }
}

bool verdetto(const char* nome, bool rispettato, double valore, const char* condizione) {
  std::printf("%-9s %-12s %.3f %s\n", nome, rispettato ? "rispettato" : "MANCATO", valore, condizione);
  return rispettato;
}

bool verdetti(const std::vector<risultato>& rr, double proprio_mb) {
  const risultato& lungo = rr.back();
  std::printf("\nObiettivi, percorso di %.0f km:\n", lungo.km);
  const double su_base = lungo.costruzione.tempo_ms / lungo.base.tempo_ms;
  bool ok = verdetto("tempo", su_base <= tempo_massimo_su_base, su_base, "= build / base, al massimo 1.3");
  const double su_uscita = (lungo.costruzione.rss_mb - proprio_mb) / lungo.massimo_mb;
  ok &= verdetto("memoria", su_uscita <= rss_massimo_su_uscita, su_uscita,
                 "= (RSS build - RSS del programma) / file più grande, al massimo 1.2");
  auto marginale = [&](size_t i, double mediane::*campo) {
    return (rr[i].costruzione.*campo - rr[i - 1].costruzione.*campo) / (rr[i].km - rr[i - 1].km);
  };
  double scarto = 0;
  for (size_t i = 3; i < rr.size(); ++i)
    for (double mediane::*campo : {&mediane::tempo_ms, &mediane::rss_mb})
      scarto = std::max(scarto, std::abs(marginale(i, campo) / marginale(2, campo) - 1));
  ok &= verdetto("lineare", scarto <= scarto_lineare, scarto,
                 "= massimo scarto del costo per km (tempo, RSS) da quello tra 125 e 250 km, al massimo 0.25");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int ripetizioni = argc == 2 ? std::max(1, std::atoi(argv[1])) : 15;
    const cartella_temporanea c("banco");
    std::vector<misura_processo> proprio;
    std::vector<caso_banco> prove;
    for (const int32_t caso : casi) prove.push_back(prepara_build(caso));
#ifdef ESEGUIBILE_STRUMENTO
    prove.push_back(prepara_strumento(ESEGUIBILE_STRUMENTO));
#endif
    // Round after round, every case once in each, so that a change in the
    // load of the machine falls on all of them alike.
    for (int i = 0; i < ripetizioni; ++i) {
      proprio.push_back(esegui_misurato({ESEGUIBILE_SCENARIO, "--version"}, c.percorso));
      for (caso_banco& p : prove) p.esegui();
    }
    for (caso_banco& p : prove) p.concludi();
    const double proprio_mb = mediane_di(proprio).rss_mb;
    std::vector<risultato> rr;
    for (size_t i = 0; i < casi.size(); ++i) rr.push_back(prove[i].r);
    stampa(rr, prove.size() > casi.size() ? &prove.back().r : nullptr, proprio_mb, ripetizioni);
    return verdetti(rr, proprio_mb) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "banco: %s\n", e.what());
    return 2;
  }
}

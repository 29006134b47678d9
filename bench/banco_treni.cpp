// The benchmark of one line with many trains: `scenario build` of the
// generated 1000 km line with 20 services in one command, next to the 20
// builds of one service each that it replaces, as whole processes, in turn.
// The services differ (coaches, sand) so that no two trains' files are alike;
// their coaches cycle through nine values, so that trains run alike in sets,
// as regular services of one stock do. The 20 are also built with each
// train's own coach length (its side file), so that no two run alike: that
// row shows what sharing the runs is worth, and has no target.
// Usage:
//
//   banco_treni [ripetizioni]    median of `ripetizioni` rounds (5)
//
// Exit status: 0 when the targets are met (the 20 trains in under twice the
// time and the peak resident set of one build of one), 1 when one is
// missed, 2 when a step fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/processo.h"
#include "core/cartella_temporanea.h"
#include "core/costanti.h"
#include "core/file_nuovo.h"
#include "test_support/percorso_generato.h"

namespace fs = std::filesystem;

namespace {

constexpr int treni = 20;
constexpr double tempo_massimo_su_uno = 2.0;
constexpr double rss_massimo_su_uno = 2.0;

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }
double mb(int64_t kib) { return static_cast<double>(kib) * 1024 / 1e6; }

std::string numero(int i) { return std::to_string(1001 + i); }

// The generated service with its own coaches and sand.
std::string servizio_del_treno(const std::string& servizio, int i) {
  std::string t = servizio;
  const auto cambia = [&](const std::string& da, const std::string& a) {
    const size_t p = t.find(da);
    if (p != std::string::npos) t.replace(p, da.size(), a);
  };
  cambia("numero vetture,  8", "numero vetture,  " + std::to_string(4 + i % 9));
  cambia("sabbia,  300", "sabbia,  " + std::to_string(100 + 10 * i));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int ripetizioni = argc == 2 ? std::max(1, std::atoi(argv[1])) : 5;
    const cartella_temporanea c("banco_treni");
    const fs::path linea = c.percorso / "Generata_linea.txt";
    scrivi_file_nuovo(linea, linea_generata(lunghezza_massima));
    const std::string servizio = servizio_generato(lunghezza_massima);
    std::vector<std::string> insieme = {ESEGUIBILE_SCENARIO, "build", linea.string()};
    std::vector<std::vector<std::string>> soli;
    for (int i = 0; i < treni; ++i) {
      const fs::path s = c.percorso / ("Generata_" + numero(i) + "-.txt");
      scrivi_file_nuovo(s, servizio_del_treno(servizio, i));
      insieme.push_back(s.string());
      soli.push_back({ESEGUIBILE_SCENARIO, "build", linea.string(), s.string(), "--route", "Generata", "--train",
                      numero(i), "-o", (c.percorso / "soli").string()});
    }
    // The same line and services, each train with its own coach length.
    const fs::path diversi = c.percorso / "diversi";
    fs::create_directory(diversi);
    std::vector<std::string> insieme_diversi = {ESEGUIBILE_SCENARIO, "build", (diversi / linea.filename()).string()};
    fs::copy_file(linea, diversi / linea.filename());
    for (int i = 0; i < treni; ++i) {
      const fs::path s = c.percorso / ("Generata_" + numero(i) + "-.txt");
      fs::copy_file(s, diversi / s.filename());
      scrivi_file_nuovo(diversi / ("Generata_" + numero(i) + "_treno.txt"),
                        "lunghezza vettura, " + std::to_string(18 + i) + "\n");
      insieme_diversi.push_back((diversi / s.filename()).string());
    }
    insieme.insert(insieme.end(), {"-o", (c.percorso / "insieme").string()});
    insieme_diversi.insert(insieme_diversi.end(), {"-o", (c.percorso / "insieme_diversi").string()});
    esegui_misurato(insieme, c.percorso);  // the folders made, the pages of the programs warm
    esegui_misurato(insieme_diversi, c.percorso);
    esegui_misurato(soli.front(), c.percorso);
    std::vector<double> t_insieme, t_diversi, t_soli, t_uno, rss_insieme, rss_uno;
    for (int r = 0; r < ripetizioni; ++r) {
      const misura_processo m = esegui_misurato(insieme, c.percorso);
      t_insieme.push_back(ms(m.tempo_ns));
      rss_insieme.push_back(mb(m.rss_kib));
      t_diversi.push_back(ms(esegui_misurato(insieme_diversi, c.percorso).tempo_ns));
      double somma = 0;
      for (const std::vector<std::string>& a : soli) {
        const misura_processo u = esegui_misurato(a, c.percorso);
        somma += ms(u.tempo_ns);
        t_uno.push_back(ms(u.tempo_ns));
        rss_uno.push_back(mb(u.rss_kib));
      }
      t_soli.push_back(somma);
    }
    const double uno = mediana(t_uno), tutti = mediana(t_insieme), rss1 = mediana(rss_uno), rss = mediana(rss_insieme);
    std::printf("linea generata di 1000 km, %d servizi, mediana di %d giri\n", treni, ripetizioni);
    std::printf("  una costruzione di un servizio:     %9.1f ms  %7.1f MB di picco\n", uno, rss1);
    std::printf("  %d costruzioni di un servizio:     %9.1f ms\n", treni, mediana(t_soli));
    std::printf("  una costruzione di %d servizi:     %9.1f ms  %7.1f MB di picco\n", treni, tutti, rss);
    std::printf("  una costruzione di %d servizi, nessuno come un altro: %.1f ms, %.2f volte una\n", treni,
                mediana(t_diversi), mediana(t_diversi) / uno);
    std::printf("  rapporto sul tempo di una:          %9.2f (al più %.1f)\n", tutti / uno, tempo_massimo_su_uno);
    std::printf("  rapporto sul picco di una:          %9.2f (al più %.1f)\n", rss / rss1, rss_massimo_su_uno);
    return tutti <= tempo_massimo_su_uno * uno && rss <= rss_massimo_su_uno * rss1 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "banco_treni: %s\n", e.what());
    return 2;
  }
}

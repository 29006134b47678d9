// The benchmark of the build: the embedded scenario and generated routes of
// 125, 250, 500 and 1000 km, each build next to a baseline that only writes
// the same three binary files from memory. Every measured step runs alone in a
// fresh child process (this program, started with a step and a folder), so
// that the peak resident set it reports is that step's own. Usage:
//
//   banco [ripetizioni]                    all cases, median of `ripetizioni` runs (9)
//   banco costruzione CARTELLA CASO        one build in CARTELLA (child)
//   banco riscrittura CARTELLA             one baseline in CARTELLA (child)
//
// Exit status: 0 when the longest route meets the three targets (time, memory,
// linear growth), 1 when it misses one, 2 when a step fails.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "core/cartella_temporanea.h"
#include "core/costanti.h"
#include "core/guasti.h"
#include "bench/misura.h"

extern char** environ;

namespace {

const std::vector<int32_t> casi = {caso_incorporato, 125000, 250000, 500000, lunghezza_massima};

// Targets of the longest route: build time at most twice the baseline's, peak
// heap under twice the output, and no length whose cost per km (processor
// time, less disturbed than wall time by other work on the machine, and peak
// heap) exceeds that of the shortest generated route by more than this margin:
// a cost that grows faster than the length shows as a rising cost per km.
constexpr double tempo_massimo_su_base = 2.0;
constexpr double heap_massimo_su_uscita = 2.0;
constexpr double margine_lineare = 1.25;

// Starts `programma` with `argomenti`, its standard output into `uscita`.
pid_t avvia(const char* programma, std::vector<std::string> argomenti, int uscita, int da_chiudere) {
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_adddup2(&azioni, uscita, STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&azioni, da_chiudere);
  argomenti.insert(argomenti.begin(), programma);
  std::vector<char*> argv;
  for (std::string& a : argomenti) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t figlio = 0;
  const int esito = ::posix_spawnp(&figlio, programma, &azioni, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&azioni);
  if (esito != 0) throw guasto_esecuzione("impossibile avviare il processo figlio");
  return figlio;
}

std::string leggi_tutto(int fd) {
  std::string dati;
  char blocco[256];
  for (ssize_t n; (n = ::read(fd, blocco, sizeof blocco)) > 0;) dati.append(blocco, static_cast<size_t>(n));
  return dati;
}

// Runs this program with `argomenti` and returns what it printed; a child that
// fails throws, with its own message already on standard error.
std::string esegui_figlio(const char* programma, const std::vector<std::string>& argomenti) {
  int tubo[2];
  if (::pipe(tubo) != 0) throw guasto_esecuzione("impossibile creare un tubo per il processo figlio");
  pid_t figlio = -1;
  try {
    figlio = avvia(programma, argomenti, tubo[1], tubo[0]);
  } catch (...) {
    ::close(tubo[0]), ::close(tubo[1]);
    throw;
  }
  ::close(tubo[1]);
  const std::string uscita = leggi_tutto(tubo[0]);
  ::close(tubo[0]);
  int stato = 0;
  ::waitpid(figlio, &stato, 0);
  if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
    throw guasto_esecuzione("processo figlio fallito: " + argomenti.front() + " " + argomenti.back());
  return uscita;
}

// The median of each figure over the runs (the byte count is the same in all).
misura mediana(std::vector<misura> m) {
  auto di = [&](auto campo) {
    std::sort(m.begin(), m.end(), [&](const misura& a, const misura& b) { return a.*campo < b.*campo; });
    return m[m.size() / 2].*campo;
  };
  misura r;
  r.tempo_ns = di(&misura::tempo_ns);
  r.cpu_ns = di(&misura::cpu_ns);
  r.picco_heap = di(&misura::picco_heap);
  r.rss_prima_kib = di(&misura::rss_prima_kib);
  r.rss_picco_kib = di(&misura::rss_picco_kib);
  r.byte_uscita = di(&misura::byte_uscita);
  return r;
}

struct risultato {
  int32_t caso = 0;
  misura costruzione;
  misura base;
};

// One case in its own folder: a first build that is not counted (it creates
// the files that every later run replaces), then build and baseline in turn.
risultato misura_caso(const char* programma, int32_t caso, int ripetizioni) {
  const cartella_temporanea c("banco");
  const std::string cartella = c.percorso.string(), nome = std::to_string(caso);
  esegui_figlio(programma, {"costruzione", cartella, nome});
  std::vector<misura> costruzioni, basi;
  for (int r = 0; r < ripetizioni; ++r) {
    costruzioni.push_back(leggi_misura(esegui_figlio(programma, {"costruzione", cartella, nome})));
    basi.push_back(leggi_misura(esegui_figlio(programma, {"riscrittura", cartella})));
  }
  return {caso, mediana(costruzioni), mediana(basi)};
}

double ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }
double mb(double byte) { return byte / 1e6; }
double km(const risultato& r) { return r.caso == caso_incorporato ? 103.0 : r.caso / 1000.0; }
double ms_per_km(const risultato& r) { return ms(r.costruzione.tempo_ns) / km(r); }
double cpu_per_km(const risultato& r) { return ms(r.costruzione.cpu_ns) / km(r); }
double heap_per_km(const risultato& r) { return static_cast<double>(r.costruzione.picco_heap) / km(r); }

double rapporto(int64_t a, int64_t b) { return static_cast<double>(a) / static_cast<double>(b); }
double mb_kib(int64_t kib) { return static_cast<double>(kib) * 1024 / 1e6; }
const char* nome(const risultato& r) { return r.caso == caso_incorporato ? "incorporato" : "generato"; }

void stampa(const std::vector<risultato>& rr, int ripetizioni) {
  std::printf("Costruzione (memorizza_percorso) e base (sola scrittura dei tre file binari),\n"
              "mediana di %d esecuzioni, ciascuna in un processo nuovo; MB = 10^6 byte\n\n",
              ripetizioni);
  std::printf("%-12s %5s %10s %8s %7s %10s %8s %7s %8s %9s\n", "caso", "km", "costr. ms", "base ms", "c/base",
              "CPU c. ms", "CPU b. ms", "c/base", "ms/km", "CPU ms/km");
  for (const risultato& r : rr) {
    const misura &c = r.costruzione, &b = r.base;
    std::printf("%-12s %5.0f %10.2f %8.2f %7.2f %10.2f %8.2f %7.2f %8.4f %9.4f\n", nome(r), km(r), ms(c.tempo_ns),
                ms(b.tempo_ns), rapporto(c.tempo_ns, b.tempo_ns), ms(c.cpu_ns), ms(b.cpu_ns),
                rapporto(c.cpu_ns, b.cpu_ns), ms_per_km(r), cpu_per_km(r));
  }
  std::printf("\n%-12s %5s %9s %9s %7s %10s %19s %17s\n", "caso", "km", "uscita MB", "heap MB", "h/usc.",
              "heap KB/km", "RSS costr. MB", "RSS base MB");
  for (const risultato& r : rr) {
    const misura &c = r.costruzione, &b = r.base;
    std::printf("%-12s %5.0f %9.3f %9.3f %7.3f %10.2f %8.1f -> %7.1f %7.1f -> %6.1f\n", nome(r), km(r),
                mb(static_cast<double>(c.byte_uscita)), mb(static_cast<double>(c.picco_heap)),
                static_cast<double>(c.picco_heap) / static_cast<double>(c.byte_uscita), heap_per_km(r) / 1e3,
                mb_kib(c.rss_prima_kib), mb_kib(c.rss_picco_kib), mb_kib(b.rss_prima_kib), mb_kib(b.rss_picco_kib));
  }
}

bool verdetto(const char* nome, bool rispettato, double valore, const char* condizione) {
  std::printf("%-9s %-12s %.3f %s\n", nome, rispettato ? "rispettato" : "MANCATO", valore, condizione);
  return rispettato;
}

// The three targets, on the longest route and on the growth from the shortest
// generated route to it.
bool verdetti(const std::vector<risultato>& rr) {
  const risultato &corto = rr[1], &lungo = rr.back();
  double tempo_lineare = 0, heap_lineare = 0;
  for (size_t i = 1; i < rr.size(); ++i) {
    tempo_lineare = std::max(tempo_lineare, cpu_per_km(rr[i]) / cpu_per_km(corto));
    heap_lineare = std::max(heap_lineare, heap_per_km(rr[i]) / heap_per_km(corto));
  }
  const misura& c = lungo.costruzione;
  std::printf("\nObiettivi, percorso di %.0f km:\n", km(lungo));
  const double su_base = rapporto(c.tempo_ns, lungo.base.tempo_ns);
  bool ok = verdetto("tempo", su_base <= tempo_massimo_su_base, su_base, "= costruzione / base, al massimo 2");
  const double su_uscita = static_cast<double>(c.picco_heap) / static_cast<double>(c.byte_uscita);
  ok &= verdetto("memoria", su_uscita < heap_massimo_su_uscita, su_uscita, "= picco heap / byte in uscita, meno di 2");
  ok &= verdetto("lineare", tempo_lineare <= margine_lineare && heap_lineare <= margine_lineare,
                 std::max(tempo_lineare, heap_lineare),
                 "= massimo di CPU ms/km e heap/km rispetto ai 125 km, al massimo 1.25");
  return ok;
}

int figlio(int argc, char** argv) {
  const std::string passo = argv[1];
  misura m;
  if (passo == "costruzione" && argc == 4) {
    m = misura_costruzione(argv[2], std::stoi(argv[3]));
  } else if (passo == "riscrittura" && argc == 3) {
    m = misura_riscrittura(argv[2]);
  } else {
    std::fprintf(stderr, "uso: banco [ripetizioni] | banco costruzione CARTELLA CASO | banco riscrittura CARTELLA\n");
    return 2;
  }
  std::printf("%s\n", testo_misura(m).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 3) return figlio(argc, argv);
    const int ripetizioni = argc == 2 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<risultato> rr;
    for (const int32_t caso : casi) rr.push_back(misura_caso(argv[0], caso, ripetizioni));
    stampa(rr, ripetizioni);
    return verdetti(rr) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "banco: %s\n", e.what());
    return 2;
  }
}

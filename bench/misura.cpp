#include "bench/misura.h"

#include <sys/resource.h>
#include <time.h>

#include <array>
#include <chrono>
#include <fstream>
#include <sstream>

#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "compaction/memorizza_percorso.h"
#include "core/nomi_file.h"
#include "bench/contatore_memoria.h"
#include "bench/percorso_generato.h"

namespace {

int64_t rss_picco_kib() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;  // KiB on Linux
}

int64_t adesso_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t cpu_processo_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

stato_scenario stato_in(const std::filesystem::path& cartella) {
  stato_scenario s;
  imposta_identita(s);
  s.cartella = cartella;
  return s;
}

// The three binary files of a build, in the order the build writes them.
std::array<std::filesystem::path, 3> file_binari(const stato_scenario& s) {
  return {percorso_in_cartella(s, nome_file_allineamento(s)), percorso_in_cartella(s, nome_file_scenario(s)),
          percorso_in_cartella(s, nome_file_celle(s))};
}

// The whole file in a string of its exact size, so that the baseline holds
// the bytes it writes and no more.
std::string contenuto_file(const std::filesystem::path& percorso) {
  std::ifstream in(percorso, std::ios::binary);
  std::string dati(std::filesystem::file_size(percorso), '\0');
  if (!in.read(dati.data(), static_cast<std::streamsize>(dati.size())))
    throw guasto_esecuzione("impossibile leggere il file " + percorso.filename().string());
  return dati;
}

// Runs `passo` between the marks of a measure.
template <typename Passo>
misura misura_passo(Passo passo) {
  misura m;
  m.rss_prima_kib = rss_picco_kib();
  const size_t heap_prima = memoria_in_uso();
  azzera_picco();
  const int64_t inizio = adesso_ns(), inizio_cpu = cpu_processo_ns();
  passo();
  m.tempo_ns = adesso_ns() - inizio;
  m.cpu_ns = cpu_processo_ns() - inizio_cpu;
  m.picco_heap = picco_memoria() - heap_prima;
  m.rss_picco_kib = rss_picco_kib();
  return m;
}

}  // namespace

misura misura_costruzione(const std::filesystem::path& cartella, int32_t caso) {
  stato_scenario s = stato_in(cartella);
  if (caso == caso_incorporato) {
    scrivi_documenti(s);
  } else {
    if (!lunghezza_generabile(caso)) throw guasto_esecuzione("lunghezza non generabile: " + std::to_string(caso));
    scrivi_sorgenti_generate(s, caso);
  }
  misura m = misura_passo([&] { memorizza_percorso(s, 1); });
  if (s.codice_errore != 0)
    throw guasto_esecuzione("la costruzione registra il codice " + std::to_string(s.codice_errore) +
                            " alla posizione " + std::to_string(s.posizione_errore));
  for (const auto& f : file_binari(s)) m.byte_uscita += std::filesystem::file_size(f);
  return m;
}

misura misura_riscrittura(const std::filesystem::path& cartella) {
  const stato_scenario s = stato_in(cartella);
  const auto percorsi = file_binari(s);
  std::array<std::string, 3> contenuti;
  for (size_t i = 0; i < percorsi.size(); ++i) contenuti[i] = contenuto_file(percorsi[i]);
  misura m = misura_passo([&] {
    for (size_t i = 0; i < percorsi.size(); ++i) scrivi_file_nuovo(percorsi[i], contenuti[i]);
  });
  for (const auto& c : contenuti) m.byte_uscita += c.size();
  return m;
}

std::string testo_misura(const misura& m) {
  std::string t;
  for (const int64_t n : {m.tempo_ns, m.cpu_ns, m.rss_prima_kib, m.rss_picco_kib})
    t += std::to_string(n) + " ";
  return t + std::to_string(m.picco_heap) + " " + std::to_string(m.byte_uscita);
}

misura leggi_misura(std::string_view testo) {
  std::istringstream in{std::string(testo)};
  misura m;
  std::string resto;
  in >> m.tempo_ns >> m.cpu_ns >> m.rss_prima_kib >> m.rss_picco_kib >> m.picco_heap >> m.byte_uscita;
  if (!in || (in >> resto))
    throw guasto_esecuzione("misura illeggibile: \"" + std::string(testo) + "\"");
  return m;
}

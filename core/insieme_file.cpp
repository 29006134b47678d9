#include "core/insieme_file.h"

#include <sstream>
#include <system_error>

#include "core/file_nuovo.h"
#include "core/guasti.h"

namespace fs = std::filesystem;

namespace {

// The journal: one line per file of the set, the temporary file's name, a
// tab, the target's name, in the order of the renames.
struct voce_giornale {
  std::string temporaneo;
  std::string destinazione;
};

std::vector<voce_giornale> leggi_giornale(const fs::path& cartella) {
  std::vector<voce_giornale> v;
  std::istringstream in(leggi_file(cartella / nome_giornale));
  for (std::string riga; std::getline(in, riga);) {
    const size_t tab = riga.find('\t');
    if (tab == std::string::npos) continue;
    voce_giornale g{riga.substr(0, tab), riga.substr(tab + 1)};
    // Only names inside the folder: a journal is never a way out of it (no
    // separator of either system, no drive).
    if (g.temporaneo.find_first_of("/\\:") != std::string::npos ||
        g.destinazione.find_first_of("/\\:") != std::string::npos)
      continue;
    v.push_back(std::move(g));
  }
  return v;
}

}  // namespace

void scrivi_insieme(const fs::path& cartella, std::span<const file_insieme> insieme) {
  std::vector<fs::path> temporanei;
  std::string giornale;
  try {
    for (const file_insieme& f : insieme) controlla_sostituibile(cartella / f.nome);
    for (const file_insieme& f : insieme) {
      temporanei.push_back(f.pronto.empty() ? scrivi_temporaneo(cartella / f.nome, f.pezzi) : f.pronto);
      giornale += temporanei.back().filename().string() + "\t" + f.nome + "\n";
    }
    // Once more with the new files complete, just before the renames: a
    // program that opened a target meanwhile (Windows) still leaves the old
    // set whole.
    for (const file_insieme& f : insieme) controlla_sostituibile(cartella / f.nome);
    scrivi_file_nuovo(cartella / nome_giornale, giornale);
  } catch (...) {
    for (const fs::path& t : temporanei) rimuovi_temporaneo(t);
    for (const file_insieme& f : insieme)
      if (!f.pronto.empty()) rimuovi_temporaneo(f.pronto);
    throw;
  }
  // From here the journal names the set: a run killed now is finished by the
  // next one, so the temporary files are no longer removed on a signal.
  for (const fs::path& t : temporanei) lascia_temporaneo(t);
  std::error_code e;
  for (size_t i = 0; i < insieme.size(); ++i) {
    try {
      rinomina_su(temporanei[i], cartella / insieme[i].nome);
    } catch (...) {
      // A target that passed the check and still refuses (the file system
      // changed under the run): the set cannot be finished, by this run or
      // the next; what is left of it is removed.
      for (size_t k = i; k < temporanei.size(); ++k) fs::remove(temporanei[k], e);
      fs::remove(cartella / nome_giornale, e);
      throw;
    }
  }
  fs::remove(cartella / nome_giornale, e);
}

void ripristina_cartella(const fs::path& cartella) {
  if (insieme_in_sospeso(cartella)) {
    for (const voce_giornale& g : leggi_giornale(cartella)) {
      if (fs::exists(cartella / g.temporaneo)) rinomina_su(cartella / g.temporaneo, cartella / g.destinazione);
    }
    fs::remove(cartella / nome_giornale);
  }
  std::error_code e;
  for (const fs::directory_entry& d : fs::directory_iterator(cartella, e)) {
    const std::string nome = d.path().filename().string();
    if (!nome_temporaneo(nome) || !d.is_regular_file(e)) continue;
    fs::remove(d.path(), e);
  }
}

bool insieme_in_sospeso(const fs::path& cartella) {
  std::error_code e;
  return fs::is_regular_file(cartella / nome_giornale, e);
}

std::string messaggio_insieme_in_sospeso(const fs::path& cartella) {
  return "la cartella " + cartella.string() + " contiene il giornale " + nome_giornale +
         ": una costruzione è stata interrotta mentre sostituiva i file binari, che ora possono essere in parte "
         "vecchi e in parte nuovi; la prossima costruzione in questa cartella completa la sostituzione";
}

// `scenario plot`: one SVG picture of a scenario, the plan of the track and
// the speed-limit and gradient profiles.
#include <CLI/CLI.hpp>
#include <iostream>

#include "core/file_nuovo.h"
#include "core/nomi_file.h"
#include "scenario/common/comandi.h"
#include "scenario/plot/disegno_svg.h"
#include "format/ispeziona.h"

namespace {

struct opzioni_plot {
  std::string cartella;
  std::string linea = nome_linea_scenario;
  std::string treno = numero_treno_scenario;
  std::string uscita;
};

int esegui_plot(const opzioni_plot& o) {
  try {
    const file_scenario f = leggi_file_scenario(o.cartella, o.linea, o.treno);
    scrivi_file_nuovo(o.uscita, disegno_svg(f));
    return stato_uscita::riuscita;
  } catch (const std::exception& e) {
    std::cerr << "scenario plot: " << e.what() << "\n";
    return stato_uscita::interrotta;
  }
}

}  // namespace

void registra_plot(CLI::App& app, int* stato) {
  auto o = std::make_shared<opzioni_plot>();
  CLI::App* c = app.add_subcommand(
      "plot",
      "Disegna in un file SVG la pianta del tracciato (in scala, nord in alto) con stazioni, segnali, gallerie e "
      "rallentamenti, e sotto i profili di velocità massima e di pendenza.");
  c->add_option("cartella", o->cartella, "cartella con i file binari")->required();
  c->add_option("--route", o->linea, "nome della linea (nome dei file)")->capture_default_str();
  c->add_option("--train", o->treno, "numero del treno (nome dei file)")->capture_default_str();
  c->add_option("-o,--output", o->uscita, "file SVG da scrivere")->required();
  c->callback([o, stato] { *stato = esegui_plot(*o); });
}

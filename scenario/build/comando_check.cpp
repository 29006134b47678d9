// `scenario check LINEA SERVIZIO`: `scenario build` without writing. The
// sources are compiled as build compiles them and every diagnostic is the
// same, with the same exit status, but no output folder is needed, made or
// written. It lives beside build because it is build, minus the writing.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "scenario/common/comandi.h"
#include "scenario/build/costruzione.h"
#include "scenario/build/rapporto.h"

namespace {

struct opzioni_check {
  std::string linea;
  std::string servizio;
  std::string nome_linea = nome_linea_scenario;
  std::string numero_treno = numero_treno_scenario;
  bool senza_tracciato = false;
  bool json = false;
  bool rigoroso = false;
};

int esegui_check(const opzioni_check& o) {
  richiesta_costruzione r;
  r.linea = o.linea;
  r.servizio = o.servizio;
  r.nome_linea = o.nome_linea;
  r.numero_treno = o.numero_treno;
  r.con_tracciato = !o.senza_tracciato;
  r.scrivi = false;
  const rapporto p = costruisci_rapporto(r, o.rigoroso);
  if (o.json)
    stampa_json(std::cout, p);
  else
    stampa_rapporto(std::cout, std::cerr, p);
  return p.stato;
}

constexpr const char* stati_uscita =
    "Stato di uscita:\n"
    "  0  la costruzione non registrerebbe alcun codice di errore\n"
    "  1  la costruzione registrerebbe un codice di errore; con --strict, anche un avviso\n"
    "  2  un controllo fatale, una sorgente illeggibile, una linea senza celle o un altro guasto;\n"
    "     anche una riga di comando errata\n"
    "Nessun file è scritto. Guida per gli autori: doc/README.md";

}  // namespace

void registra_check(CLI::App& app, int* stato) {
  auto o = std::make_shared<opzioni_check>();
  CLI::App* c = app.add_subcommand(
      "check", "controlla le due descrizioni come scenario build, con le stesse diagnostiche, senza scrivere file");
  c->add_option("LINEA", o->linea, "la descrizione della linea")->required();
  c->add_option("SERVIZIO", o->servizio, "la descrizione del servizio")->required();
  c->add_option("--route", o->nome_linea, "nome della linea, che formerebbe i nomi dei file")->capture_default_str();
  c->add_option("--train", o->numero_treno, "numero del treno, che formerebbe i nomi dei file")->capture_default_str();
  c->add_flag("--no-alignment", o->senza_tracciato, "non calcola il tracciato");
  c->add_flag("--json", o->json, "scrive il risultato come un documento JSON sull'uscita standard");
  c->add_flag("--strict", o->rigoroso, "un avviso fa fallire il controllo, con lo stato 1");
  c->footer(stati_uscita);
  c->callback([o, stato] { *stato = esegui_check(*o); });
}

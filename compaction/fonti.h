// The two places the loader takes its sources from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "compaction/caricamento.h"
#include "core/stato_scenario.h"

// The tool's folder: the sources under the names formed from the identity of
// `s`, read whole and deleted once the loader is done with them; after a
// failed load both are deleted where they are files.
struct fonte_cartella : fonte_sorgenti {
  explicit fonte_cartella(const stato_scenario& s);

  std::optional<std::string> linea() override;
  std::string servizio() override;
  void letta(int32_t sorgente) override;
  void dopo_guasto() noexcept override;

  std::filesystem::path percorso_linea;
  std::filesystem::path percorso_servizio;
};

// Two sources held in memory; nothing is read from or written to the disk.
struct fonte_memoria : fonte_sorgenti {
  fonte_memoria(std::string l, std::string v) : testo_linea(std::move(l)), testo_servizio(std::move(v)) {}

  std::optional<std::string> linea() override { return testo_linea; }
  std::string servizio() override { return testo_servizio; }
  void letta(int32_t) override {}
  void dopo_guasto() noexcept override {}

  std::string testo_linea;
  std::string testo_servizio;
};

/*
 * Finds the executable's folder through Linux procfs and ends the process.
 */
#include "tool/piattaforma.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

std::filesystem::path cartella_eseguibile() {
  std::error_code e;
  const std::filesystem::path eseguibile = std::filesystem::read_symlink("/proc/self/exe", e);
  if (e) return std::filesystem::current_path();
  return eseguibile.parent_path();
}

void termina_processo(int stato) {
  std::fflush(nullptr);
  // Static destructors still run; those of callers' locals do not.
  std::exit(stato);
}

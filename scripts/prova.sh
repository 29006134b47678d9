#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# in release and under AddressSanitizer + UndefinedBehaviorSanitizer; then
# the Windows build and its suite under Wine.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prepara.sh
for preset in release asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  ctest --preset "$preset" -j"$(nproc)"
done
bash scripts/prova_windows.sh  # both programs for Windows, their suite under Wine
bash scripts/prova_pacchetto.sh build/release  # the Debian package, made from the release build and run unpacked
bash scripts/fuzz.sh 60  # about a minute per fuzz target

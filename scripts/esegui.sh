#!/usr/bin/env bash
# Installs what is missing, builds the tool in release and runs it. The tool
# writes its documents and binary files into build/release, beside itself.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prepara.sh esecuzione
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
build/release/crea_scenario

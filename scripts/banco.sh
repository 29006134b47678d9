#!/usr/bin/env bash
# Installs what is missing, builds the benchmark `banco` in release and runs
# it: `scenario build` of the embedded sources and of generated routes of 125
# to 1000 km, and the windowed tool, each as a whole process next to a
# baseline process that only writes the same files. Not part of the test
# suite. An optional argument sets the number of runs of each step (median
# reported; default 15). Exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prepara.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target banco
build/release/bench/banco "$@"

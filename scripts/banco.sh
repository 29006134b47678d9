#!/usr/bin/env bash
# Installs what is missing, builds the benchmark `banco` in release and runs
# it: `scenario build` of the embedded sources and of generated routes of 125
# to 1000 km, and the windowed tool, each as a whole process next to a
# baseline process that only writes the same files. Not part of the test
# suite. An optional argument sets the number of runs of each step (median
# reported; default 15). Exits 1 when a target is missed.
# Then `banco_lsp`, the language server from a change to its diagnostics, and
# `scenario serve` from a save to the new build: to its data fetched
# (`banco_serve`) and to the page showing it in headless Chromium
# (bench/banco_serve_browser.py); each exits 1 when the embedded sources miss
# its target. Last `banco_anteprima_lsp`, the language server's preview: a
# click on the page to the editor and the editor's cursor to the page.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prepara.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target banco banco_lsp banco_serve banco_anteprima_lsp
stato=0
build/release/bench/banco "$@" || stato=$?
# The language server: didChange to publishDiagnostics.
build/release/bench/banco_lsp || [ "$stato" -ne 0 ] || stato=$?
build/release/bench/banco_serve || [ "$stato" -ne 0 ] || stato=$?
/usr/bin/python3 bench/banco_serve_browser.py build/release/scenario || [ "$stato" -ne 0 ] || stato=$?
build/release/bench/banco_anteprima_lsp || [ "$stato" -ne 0 ] || stato=$?
exit "$stato"

#!/usr/bin/env bash
# Installs what is missing, builds the release preset and makes the Debian
# package of it, build/release/crea-scenario_VERSION_ARCH.deb; prints its name.
# Install it with `apt install ./build/release/crea-scenario_..._amd64.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/prepara.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
cd build/release
cpack -G DEB | sed -n 's|^CPack: - package: \(.*\) generated\.$|\1|p'

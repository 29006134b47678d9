#!/usr/bin/env bash
# Installs, through apt-get and only when missing, what building, running and
# testing the tool needs on a Debian 12 machine. Run as root (or with sudo).
set -euo pipefail

pacchetti=(
  g++ cmake make pkg-config
  libfltk1.3-dev libx11-dev
  libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev
  libssl-dev
  xvfb xdotool x11-apps x11-utils imagemagick
  clang libclang-rt-14-dev
  librsvg2-bin
  dpkg-dev file lintian man-db groff-base zsh
)

mancanti=()
for p in "${pacchetti[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || mancanti+=("$p")
done

if [ "${#mancanti[@]}" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then esegui=(sudo); else
    echo "prepara.sh: missing packages (${mancanti[*]}) and not root" >&2; exit 1
  fi
else
  esegui=()
fi

export DEBIAN_FRONTEND=noninteractive
"${esegui[@]}" apt-get update -qq
"${esegui[@]}" apt-get install -y -qq --no-install-recommends "${mancanti[@]}"

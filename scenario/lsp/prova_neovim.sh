#!/bin/bash
# Runs prova_neovim.lua in Neovim headless on the example's sources, in a
# folder of its own.
#   prova_neovim.sh SCENARIO
set -u
eseguibile=$(realpath "$1")
cartella=$(mktemp -d)
trap 'rm -rf "$cartella"' EXIT
"$eseguibile" example -o "$cartella" >/dev/null || exit 2
SCENARIO_ESEGUIBILE=$eseguibile SCENARIO_CARTELLA=$cartella \
  timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $(dirname "$0")/prova_neovim.lua" </dev/null

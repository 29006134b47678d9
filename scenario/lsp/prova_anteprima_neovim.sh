#!/bin/bash
# Runs prova_anteprima_neovim.lua in Neovim headless with the configuration of
# doc/editor.md, beside headless Chromium (scenario/serve/browser_comandato.py),
# in a folder of its own that holds the example's sources and an xdg-open of
# the test's own, first on the PATH, that notes the addresses it is given.
#   prova_anteprima_neovim.sh SCENARIO
# Exits 77 (skipped) without Neovim, Chromium, its driver or python3-selenium.
set -u
for programma in nvim /usr/bin/chromium /usr/bin/chromedriver; do
  if ! command -v "$programma" >/dev/null; then
    echo "$programma non c'è: prova saltata"
    exit 77
  fi
done
if ! /usr/bin/python3 -c 'import selenium' 2>/dev/null; then
  echo "python3-selenium non c'è: prova saltata"
  exit 77
fi
eseguibile=$(realpath "$1")
qui=$(cd "$(dirname "$0")" && pwd)
cartella=$(mktemp -d)
trap 'rm -rf "$cartella"' EXIT
mkdir "$cartella/sorgenti" "$cartella/programmi"
"$eseguibile" example -o "$cartella/sorgenti" >/dev/null || exit 2
cat >"$cartella/programmi/xdg-open" <<FINE
#!/bin/sh
printf '%s\n' "\$1" >>'$cartella/aperti.txt'
FINE
chmod 700 "$cartella/programmi/xdg-open"
# The guide starts `scenario` from the PATH.
PATH=$cartella/programmi:$(dirname "$eseguibile"):$PATH \
  SCENARIO_CARTELLA=$cartella/sorgenti SCENARIO_APERTI=$cartella/aperti.txt SCENARIO_ERRORI_BROWSER=$cartella/browser.err \
  SCENARIO_GUIDA=$qui/../../doc/editor.md SCENARIO_BROWSER=$qui/../serve/browser_comandato.py \
  timeout -k 10 300 nvim --headless -u NONE -i NONE -n -c "luafile $qui/prova_anteprima_neovim.lua" </dev/null
stato=$?
if [ "$stato" -ne 0 ] && [ -s "$cartella/browser.err" ]; then
  echo "dal browser:"
  tail -n 40 "$cartella/browser.err"
fi
exit "$stato"

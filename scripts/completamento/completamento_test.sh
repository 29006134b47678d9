#!/bin/bash
# The completion of `scenario` in bash and in zsh, as a user at the prompt
# meets it, in a folder with sources, other files and folders: every case of
# the table is completed by both shells, and each must offer exactly the
# names expected (compared by their last component, as zsh lists them).
#
#   completamento_test.sh [CARTELLA_COMPLETAMENTO]
set -u
cartella=$(cd "${1:-$(dirname "$0")}" && pwd)

fallimenti=0
fallito() { echo "FALLITO: $*" >&2; fallimenti=$((fallimenti + 1)); }

lavoro=$(mktemp -d)
trap 'rm -rf "$lavoro"' EXIT
cd "$lavoro" || exit 2
mkdir -p uscita linee vuota/sotto
touch Nord_linea.txt 'Ovest lontano_linea.txt' Nord_2604-.txt appunti.txt scenario.json traccia.gpx \
      linee/Est_linea.txt vuota/altro.txt uscita/pianta.svg uscita/Vecchia.SVG uscita/Nord_linea.txt

# Line, then what both shells offer ("-" for nothing), sorted and joined by "|".
casi=(
  'scenario |build|check|decompila|example|fmt|importa|inspect|lsp|plot|serve'
  'scenario i|importa|inspect'
  'scenario -|--color|--help|--version|-h'
  # the line description first, with the folders; the service description next
  'scenario build |Nord_linea.txt|Ovest lontano_linea.txt|linee|uscita|vuota'
  'scenario build linee/|Est_linea.txt'
  'scenario build Nord_linea.txt |Nord_2604-.txt|linee|uscita|vuota'
  'scenario build --route Mia -o uscita Nord_linea.txt |Nord_2604-.txt|linee|uscita|vuota'
  # a folder with no file of the kind: every file
  'scenario build vuota/|altro.txt|sotto'
  'scenario build --|--help|--json|--no-alignment|--output|--pendenza-positiva|--route|--strict|--train|--tutti'
  'scenario check --|--help|--json|--no-alignment|--orario|--pendenza-positiva|--route|--strict|--train|--tutti'
  # several services: each after the first is a service too
  'scenario build Nord_linea.txt Nord_2604-.txt |Nord_2604-.txt|linee|uscita|vuota'
  'scenario check Nord_linea.txt |Nord_2604-.txt|linee|uscita|vuota'
  'scenario build -o |linee|uscita|vuota'
  'scenario build --output=u|uscita'
  'scenario build --route |-'
  'scenario example --|--force|--help|--output'
  'scenario fmt --|--check|--help|--ripara|--tipo'
  'scenario fmt --tipo |linea|servizio'
  'scenario fmt Nord_linea.txt |Nord_2604-.txt|Nord_linea.txt|Ovest lontano_linea.txt|appunti.txt|linee|uscita|vuota'
  'scenario importa |linee|scenario.json|traccia.gpx|uscita|vuota'
  'scenario importa --|--a|--da|--help|--json|--output|--quote|--route|--train'
  'scenario importa traccia.gpx --quote |linee|uscita|vuota'
  'scenario inspect |linee|uscita|vuota'
  'scenario inspect --from-json |linee|scenario.json|uscita|vuota'
  'scenario inspect --f|--from-json'
  'scenario decompila |linee|uscita|vuota'
  'scenario decompila --|--from-json|--help|--output|--route|--train'
  'scenario serve --|--help|--open|--port|--route|--train|--tutti'
  'scenario serve Nord_linea.txt |Nord_2604-.txt|linee|uscita|vuota'
  'scenario serve Nord_linea.txt Nord_2604-.txt |Nord_2604-.txt|linee|uscita|vuota'
  'scenario serve --port |-'
  # the picture goes only to an SVG file: no SVG here, only the folders
  'scenario plot uscita -o |linee|uscita|vuota'
  'scenario plot uscita -o uscita/|Vecchia.SVG|pianta.svg'
  'scenario plot uscita --output=uscita/|Vecchia.SVG|pianta.svg'
)

# The candidates of one shell, one a line, reduced to their last component,
# sorted, without repeats, joined by "|" ("-" when none).
unisci() {
  local c visti=()
  while IFS= read -r c; do
    [ -n "$c" ] || continue
    c=${c%/}
    visti+=("${c##*/}")
  done
  [ ${#visti[@]} -gt 0 ] || { echo -; return; }
  printf '%s\n' "${visti[@]}" | LC_ALL=C sort -u | paste -sd '|'
}

# bash: the words as bash splits the line (a `=` is a word of its own), the
# last one being completed, and the completion function called as bash calls it.
source "$cartella/scenario.bash"
complete -p scenario 2>/dev/null | grep -q -- '-F _scenario scenario$' ||
  fallito "bash: scenario.bash does not register _scenario for scenario: $(complete -p scenario 2>&1)"
candidati_bash() {
  local riga=$1
  local -a COMP_WORDS
  read -r -a COMP_WORDS <<<"${riga//=/ = }"
  [[ $riga == *' ' ]] && COMP_WORDS+=("")
  local COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$riga COMP_POINT=${#riga}
  COMPREPLY=()
  _scenario scenario "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}"
}

# zsh: cattura.zsh types the line and a tab at an interactive zsh.
candidati_zsh() { timeout 30 zsh -f "$cartella/cattura.zsh" "$cartella" "$1"; }

if ! command -v zsh >/dev/null; then
  fallito "zsh is not installed (scripts/prepara.sh installs it)"
fi

for caso in "${casi[@]}"; do
  riga=${caso%%|*}
  atteso=${caso#*|}
  ottenuto=$(candidati_bash "$riga" | unisci)
  [ "$ottenuto" = "$atteso" ] || fallito "bash, '$riga': offered $ottenuto, expected $atteso"
  if command -v zsh >/dev/null; then
    ottenuto=$(candidati_zsh "$riga" | unisci)
    [ "$ottenuto" = "$atteso" ] || fallito "zsh, '$riga': offered $ottenuto, expected $atteso"
  fi
done

if [ "$fallimenti" -eq 0 ]; then
  echo "completamento: ${#casi[@]} cases, bash and zsh: all passed"
  exit 0
fi
echo "completamento: $fallimenti failures" >&2
exit 1

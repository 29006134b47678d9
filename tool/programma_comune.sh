# Sourced by the tests of the whole windowed tool, on Linux and under Wine:
# `fallito` counts a failure in `fallimenti`; `lavoro` is a work folder,
# removed at the end with the X server the tests run on (`schermo`, also
# DISPLAY); the names of the tool's documents, binary files and sources.
fallimenti=0
fallito() { echo "FALLITO: $*" >&2; fallimenti=$((fallimenti + 1)); }

lavoro=$(mktemp -d)
xvfb_pid=
fine() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$lavoro"
}
trap fine EXIT

# Our own X server.
. "$(dirname "$0")/../scripts/schermo_virtuale.sh"
avvia_schermo
export DISPLAY=$schermo

documenti=(Corvignasco_Tirlo_2604_note.txt Corvignasco_Tirlo_2604_rallentamenti.txt
           Corvignasco_Tirlo_2604_scheda_treno.txt)
binari=(Corvignasco_Tirlo_linea.dat Corvignasco_Tirlo_2604.sim Corvignasco_Tirlo_2604.dat)
sorgenti=(Corvignasco_Tirlo_linea.txt Corvignasco_Tirlo_2604-.txt)

#!/bin/bash
# The windowed tool for Windows as a user meets it, under Wine and a virtual
# display: started from a folder of its own, it shows its window, writes its
# files beside the .exe, the same bytes as the Linux tool's, and ends by
# itself; a failure is shown in a box with one OK that waits for it, over the
# window painted with "Attendere" before the first file was to be written.
# Run by scripts/prova_windows.sh with the Wine prefix and wineserver set.
#
#   programma_windows_test.sh CREA_SCENARIO.EXE CREA_SCENARIO_LINUX [CARTELLA_SCHERMATE]
set -u
if [ -z "${WINEPREFIX:-}" ]; then
  echo "programma_windows_test.sh: WINEPREFIX non è impostato (lo imposta scripts/prova_windows.sh)" >&2
  exit 2
fi
eseguibile=$1
linux=$2
schermate=${3:-}

# The failures' count, the work folder removed at the end, an X server of
# our own, the names of the tool's files.
. "$(dirname "$0")/programma_comune.sh"

nuova_cartella() {
  local c="$lavoro/$1"
  mkdir -p "$c"
  cp "$2" "$c/"
  echo "$c"
}

# The folder holds exactly the tool, the three documents and the three binary files.
controlla_cartella() {
  local c=$1 come=$2 programma=$3
  local attesi=("$programma" "${documenti[@]}" "${binari[@]}")
  for f in "${attesi[@]}"; do [ -s "$c/$f" ] || fallito "$come: $f missing or empty"; done
  for f in "${sorgenti[@]}"; do [ -e "$c/$f" ] && fallito "$come: source $f left behind"; done
  local quanti
  quanti=$(ls -A "$c" | wc -l)
  [ "$quanti" -eq "${#attesi[@]}" ] || fallito "$come: $quanti entries in the folder: $(ls -A "$c" | tr '\n' ' ')"
}

# Waits until `n` windows named crea_scenario are mapped; prints their ids.
aspetta_finestre() {
  local n=$1 ids
  for _ in $(seq 1 300); do
    ids=$(xdotool search --onlyvisible --name '^crea_scenario$' 2>/dev/null)
    [ "$(echo "$ids" | grep -c .)" -ge "$n" ] && { echo "$ids"; return 0; }
    sleep 0.1
  done
  return 1
}

# 1. The Linux tool's files, the reference.
riferimento=$(nuova_cartella linux "$linux")
(cd / && env -u DISPLAY "$riferimento/crea_scenario" >/dev/null 2>&1) || fallito "the Linux tool failed"

# 2. A run with the window: ends by itself, status 0, six files beside the
#    .exe, the same bytes as Linux's.
c=$(nuova_cartella finestra "$eseguibile")
(cd / && timeout 120 wine "$c/crea_scenario.exe" >"$lavoro/finestra.out" 2>"$lavoro/finestra.err")
stato=$?
[ "$stato" -eq 0 ] || fallito "windowed run: exit status $stato: $(cat "$lavoro/finestra.err")"
[ -s "$lavoro/finestra.err" ] && fallito "windowed run wrote on standard error: $(cat "$lavoro/finestra.err")"
controlla_cartella "$c" "windowed run" crea_scenario.exe
for f in "${documenti[@]}" "${binari[@]}"; do
  cmp -s "$c/$f" "$riferimento/$f" || fallito "windowed run: $f differs from the Linux tool's"
done

# 3. Again in the same folder: the files are replaced by identical ones.
mkdir "$lavoro/prima" && cp "$c"/Corvignasco* "$lavoro/prima/"
(cd / && timeout 120 wine "$c/crea_scenario.exe" >/dev/null 2>&1) || fallito "second run failed"
controlla_cartella "$c" "second run" crea_scenario.exe
for f in "${documenti[@]}" "${binari[@]}"; do
  cmp -s "$c/$f" "$lavoro/prima/$f" || fallito "second run: $f differs"
done

# 4. A failure while the window shows "Attendere": a folder stands where the
#    first document goes. The box (the second window of that name) waits for
#    OK over the window; then the tool ends with 2, the reason on standard error.
c3=$(nuova_cartella guasto "$eseguibile")
mkdir "$c3/Corvignasco_Tirlo_linea.txt"
(cd / && timeout 120 wine "$c3/crea_scenario.exe" >/dev/null 2>"$lavoro/guasto.err") &
pid=$!
if ids=$(aspetta_finestre 2); then
  sleep 1
  kill -0 "$pid" 2>/dev/null || fallito "failure box: the tool did not wait for OK"
  [ "$(ls -A "$c3" | wc -l)" -eq 2 ] || fallito "failure box: files written: $(ls -A "$c3" | tr '\n' ' ')"
  [ -n "$schermate" ] && import -window root "$schermate/finestra_windows.png" 2>/dev/null
  xdotool windowfocus --sync "$(echo "$ids" | tail -n 1)" key Return 2>/dev/null
else
  fallito "failure box: window and message box never appeared"
fi
wait "$pid"
stato=$?
[ "$stato" -eq 2 ] || fallito "failure box: exit status $stato, expected 2"
grep -q "Corvignasco_Tirlo_linea.txt" "$lavoro/guasto.err" || fallito "failure box: standard error does not name the file"

# 5. Where no one sees the desktop (Wine without a display, a service on
#    Windows): the same build with no window; a failure goes to standard
#    error at once, with no box to wait on.
c4=$(nuova_cartella senza_schermo "$eseguibile")
(cd / && env -u DISPLAY timeout 60 wine "$c4/crea_scenario.exe" >/dev/null 2>"$lavoro/senza.err")
stato=$?
[ "$stato" -eq 0 ] || fallito "run without display: exit status $stato: $(cat "$lavoro/senza.err")"
controlla_cartella "$c4" "run without display" crea_scenario.exe
c5=$(nuova_cartella guasto_senza_schermo "$eseguibile")
mkdir "$c5/Corvignasco_Tirlo_linea.txt"
(cd / && env -u DISPLAY timeout 60 wine "$c5/crea_scenario.exe" >/dev/null 2>"$lavoro/guasto_senza.err")
stato=$?
[ "$stato" -eq 2 ] || fallito "failure without display: exit status $stato, expected 2"
grep -q "Corvignasco_Tirlo_linea.txt" "$lavoro/guasto_senza.err" || fallito "failure without display: no message"

[ "$fallimenti" -eq 0 ] && echo "programma intero per Windows: tutto bene"
exit $((fallimenti > 0))

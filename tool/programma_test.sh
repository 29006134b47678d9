#!/bin/bash
# The windowed tool as a user meets it: started from a folder of its own under
# a virtual display, it shows its window, writes its files beside itself and
# ends by itself; without a display it does the same build and reports on
# standard error; a failure is shown in a box that waits for OK.
#
#   programma_test.sh CREA_SCENARIO PROVA_FINESTRA [CARTELLA_SCHERMATE]
set -u
eseguibile=$1
prova_finestra=$2
schermate=${3:-}

# The failures' count, the work folder removed at the end, an X server of
# our own, the names of the tool's files.
. "$(dirname "$0")/programma_comune.sh"

nuova_cartella() {
  local c="$lavoro/$1"
  mkdir -p "$c"
  cp "$eseguibile" "$c/crea_scenario"
  echo "$c"
}

# The folder holds exactly the tool, the three documents and the three binary files.
controlla_cartella() {
  local c=$1 come=$2
  local attesi=(crea_scenario "${documenti[@]}" "${binari[@]}")
  for f in "${attesi[@]}"; do [ -s "$c/$f" ] || fallito "$come: $f missing or empty"; done
  for f in "${sorgenti[@]}"; do [ -e "$c/$f" ] && fallito "$come: source $f left behind"; done
  local quanti
  quanti=$(ls -A "$c" | wc -l)
  [ "$quanti" -eq "${#attesi[@]}" ] || fallito "$come: $quanti entries in the folder: $(ls -A "$c" | tr '\n' ' ')"
}

# Waits until `n` windows named crea_scenario are mapped; prints their ids.
aspetta_finestre() {
  local n=$1 ids
  for _ in $(seq 1 100); do
    ids=$(xdotool search --onlyvisible --name '^crea_scenario$' 2>/dev/null)
    [ "$(echo "$ids" | grep -c .)" -ge "$n" ] && { echo "$ids"; return 0; }
    sleep 0.1
  done
  return 1
}

# While process `pid` shows its window and a message box: checks that it
# waits, takes a screenshot `schermata` when asked to, and presses OK.
premi_ok() {
  local pid=$1 come=$2 schermata=$3 ids
  if ids=$(aspetta_finestre 2); then
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fallito "$come: the tool did not wait for OK"
    [ -n "$schermate" ] && import -window root "$schermate/$schermata" 2>/dev/null
    xdotool windowfocus --sync "$(echo "$ids" | tail -n 1)" key Return 2>/dev/null
  else
    fallito "$come: window and message box never appeared"
  fi
}

# 1. A run with the window: ends by itself, status 0, six files beside it.
c=$(nuova_cartella finestra)
(cd / && timeout 60 "$c/crea_scenario" >"$lavoro/finestra.out" 2>"$lavoro/finestra.err")
stato=$?
[ "$stato" -eq 0 ] || fallito "windowed run: exit status $stato: $(cat "$lavoro/finestra.err")"
[ -s "$lavoro/finestra.err" ] && fallito "windowed run wrote on standard error: $(cat "$lavoro/finestra.err")"
controlla_cartella "$c" "windowed run"

# 2. The same run again in the same folder gives byte-identical files.
mkdir "$lavoro/prima" && cp "$c"/Corvignasco* "$lavoro/prima/"
(cd / && timeout 60 "$c/crea_scenario" >/dev/null 2>&1) || fallito "second run failed"
for f in "${documenti[@]}" "${binari[@]}"; do
  cmp -s "$c/$f" "$lavoro/prima/$f" || fallito "second run: $f differs"
done

# 3. Without a display: the same build, the same files.
c2=$(nuova_cartella senza_schermo)
(cd / && env -u DISPLAY timeout 60 "$c2/crea_scenario" >/dev/null 2>"$lavoro/senza.err")
stato=$?
[ "$stato" -eq 0 ] || fallito "run without display: exit status $stato: $(cat "$lavoro/senza.err")"
controlla_cartella "$c2" "run without display"
for f in "${documenti[@]}" "${binari[@]}"; do
  cmp -s "$c2/$f" "$c/$f" || fallito "run without display: $f differs from the windowed run"
done

# 4. A failure while the window shows "Attendere": a folder stands where the
#    line description must go. The box waits for OK, then the tool ends with 2.
c3=$(nuova_cartella guasto)
mkdir "$c3/Corvignasco_Tirlo_linea.txt"
(cd / && timeout 60 "$c3/crea_scenario" >/dev/null 2>"$lavoro/guasto.err") &
pid=$!
premi_ok "$pid" "failure box" guasto.png
[ -e "$c3/Corvignasco_Tirlo_2604-.txt" ] && fallito "failure box: a later writer ran"
wait "$pid"
stato=$?
[ "$stato" -eq 2 ] || fallito "failure box: exit status $stato, expected 2"
grep -q "Corvignasco_Tirlo_linea.txt" "$lavoro/guasto.err" || fallito "failure box: standard error does not name the file"

# 5. The same failure without a display: the message goes to standard error.
c4=$(nuova_cartella guasto_senza_schermo)
mkdir "$c4/Corvignasco_Tirlo_linea.txt"
(cd / && env -u DISPLAY timeout 60 "$c4/crea_scenario" >/dev/null 2>"$lavoro/guasto_senza.err")
stato=$?
[ "$stato" -eq 2 ] || fallito "failure without display: exit status $stato, expected 2"
grep -q "Corvignasco_Tirlo_linea.txt" "$lavoro/guasto_senza.err" || fallito "failure without display: no message"

# 6. The fatal-check box: " Errore n. 1250" over the window, until OK.
"$prova_finestra" &
pid=$!
premi_ok "$pid" "fatal box" errore_1250.png
wait "$pid"
stato=$?
[ "$stato" -eq 2 ] || fallito "fatal box: exit status $stato, expected 2"

# 7. Two runs at once in one folder follow each other: both succeed and the
#    folder holds one build's files, the same as a run alone.
c5=$(nuova_cartella insieme)
for giro in $(seq 1 8); do
  (cd / && env -u DISPLAY timeout 60 "$c5/crea_scenario" >/dev/null 2>"$lavoro/uno.err") &
  uno=$!
  (cd / && env -u DISPLAY timeout 60 "$c5/crea_scenario" >/dev/null 2>"$lavoro/due.err") &
  due=$!
  wait "$uno" || fallito "concurrent runs, round $giro: the first failed: $(cat "$lavoro/uno.err")"
  wait "$due" || fallito "concurrent runs, round $giro: the second failed: $(cat "$lavoro/due.err")"
  controlla_cartella "$c5" "concurrent runs, round $giro"
  for f in "${documenti[@]}" "${binari[@]}"; do
    cmp -s "$c5/$f" "$c/$f" || fallito "concurrent runs, round $giro: $f differs"
  done
done

# 8. A run killed at any moment: the next run in the folder leaves exactly a
#    good run's files, whatever the killed one left.
c6=$(nuova_cartella uccisa)
for giro in $(seq 1 8); do
  (cd / && env -u DISPLAY exec "$c6/crea_scenario" >/dev/null 2>&1) &
  pid=$!
  sleep "0.0$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  (cd / && env -u DISPLAY timeout 60 "$c6/crea_scenario" >/dev/null 2>&1) || fallito "run after a kill, round $giro failed"
  controlla_cartella "$c6" "run after a kill, round $giro"
  for f in "${documenti[@]}" "${binari[@]}"; do
    cmp -s "$c6/$f" "$c/$f" || fallito "run after a kill, round $giro: $f differs"
  done
done

[ "$fallimenti" -eq 0 ] && echo "programma intero: tutto bene"
exit $((fallimenti > 0))

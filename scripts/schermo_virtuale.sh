# Sourced by the scripts and tests that need an X server of their own.
# `avvia_schermo` starts Xvfb on a display that the server claims itself (so
# that suites started together never take the same one), waits until it
# answers, and sets `schermo` (":N") and `xvfb_pid`; the caller kills
# `xvfb_pid` when it ends.
avvia_schermo() {
  local numero
  numero=$(mktemp)
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$numero" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$numero" ] && break; sleep 0.1; done
  schermo=":$(tr -d '\n' <"$numero")"
  rm -f "$numero"
  for _ in $(seq 1 50); do xdpyinfo -display "$schermo" >/dev/null 2>&1 && break; sleep 0.1; done
}

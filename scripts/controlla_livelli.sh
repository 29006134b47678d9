#!/usr/bin/env bash
# Checks that the folders of the program are layers that run one way: a file
# includes only its own folder and the folders below it, and the two shells
# (tool/, scenario/) never include each other; inside scenario/, a subcommand
# includes only its own folder and common/. Tests and test support may include
# what they test. Prints each include that breaks the rule; exits 1 if any.
set -uo pipefail
cd "$(dirname "$0")/.."

livello() {
  case "$1" in
    core) echo 0 ;; reader) echo 1 ;; documents) echo 2 ;; format) echo 3 ;; compaction) echo 4 ;;
    tool|scenario) echo 5 ;; *) echo -1 ;;
  esac
}

errori=0
segnala() { echo "$1: include \"$2\" $3"; errori=1; }

while IFS= read -r file; do
  case "$file" in *_test.cpp|*_prova.h|test_support/*) continue ;; esac
  cartella=${file%%/*}
  mio=$(livello "$cartella")
  sotto=$(echo "$file" | cut -d/ -f2)
  while IFS= read -r incluso; do
    sua=${incluso%%/*}
    suo=$(livello "$sua")
    [ "$suo" -lt 0 ] && continue
    if [ "$sua" != "$cartella" ] && [ "$suo" -ge "$mio" ]; then
      segnala "$file" "$incluso" "(un livello non inferiore a $cartella/)"
    fi
    if [ "$cartella" = scenario ] && [ "$sua" = scenario ] && [ "$file" != scenario/main.cpp ]; then
      suo_sotto=$(echo "$incluso" | cut -d/ -f2)
      if [ "$suo_sotto" != "$sotto" ] && [ "$suo_sotto" != common ]; then
        segnala "$file" "$incluso" "(un altro sottocomando)"
      fi
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- core reader documents format compaction tool scenario | grep -E '\.(cpp|h)$')

exit $errori

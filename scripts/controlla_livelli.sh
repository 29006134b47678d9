#!/usr/bin/env bash
# Checks that the folders of the program are layers that run one way: a file
# includes only its own folder and the folders below it. From the floor up:
# core/; reader/; documents/; format/; compaction/; session/; the author
# tools' layers diagnostics/, route/ and formatter/, side by side (none
# includes another); motion/ (the train's motion) and decompiler/, side by
# side; importer/; the two shells tool/ and scenario/, which never include
# each other. Inside scenario/, a subcommand includes only its own folder and
# common/, and only main.cpp includes the table of the subcommands
# (scenario/sottocomandi.h). Nothing of the program nor test_support/ includes
# bench/, fuzz/ or compare/, which sit on top. Tests and the *_prova.h
# helpers beside them may include what they test. Also, no two headers
# define a struct or class of one name at file scope: the program is linked
# whole (and the serve module against it), so two such types would be one to
# the linker, and the inline members of one would serve the other. Prints each
# include or name that breaks a rule; exits 1 if any.
set -uo pipefail
cd "$(dirname "$0")/.."

livello() {
  case "$1" in
    core) echo 0 ;; reader) echo 1 ;; documents) echo 2 ;; format) echo 3 ;; compaction) echo 4 ;;
    session) echo 5 ;; diagnostics|route|formatter) echo 6 ;; motion|decompiler) echo 7 ;; importer) echo 8 ;;
    tool|scenario) echo 9 ;; test_support) echo 10 ;; bench|fuzz|compare) echo 11 ;; *) echo -1 ;;
  esac
}

errori=0
segnala() { echo "$1: include \"$2\" $3"; errori=1; }

while IFS= read -r file; do
  case "$file" in *_test.cpp|*_prova.h) continue ;; esac
  cartella=${file%%/*}
  mio=$(livello "$cartella")
  sotto=$(echo "$file" | cut -d/ -f2)
  while IFS= read -r incluso; do
    sua=${incluso%%/*}
    suo=$(livello "$sua")
    [ "$suo" -lt 0 ] && continue
    # test_support/ serves every layer, so it may include any of the program.
    if [ "$cartella" = test_support ]; then
      [ "$suo" -ge 10 ] && [ "$sua" != test_support ] && segnala "$file" "$incluso" "(bench/, fuzz/ e compare/ stanno sopra test_support/)"
      continue
    fi
    if [ "$sua" != "$cartella" ] && [ "$suo" -ge "$mio" ] && [ "$mio" -lt 11 ]; then
      segnala "$file" "$incluso" "(un livello non inferiore a $cartella/)"
    fi
    if [ "$cartella" = scenario ] && [ "$sua" = scenario ] && [ "$file" != scenario/main.cpp ]; then
      suo_sotto=$(echo "$incluso" | cut -d/ -f2)
      if [ "$incluso" = scenario/sottocomandi.h ]; then
        segnala "$file" "$incluso" "(la tabella dei sottocomandi la include soltanto scenario/main.cpp)"
      elif [ "$suo_sotto" != "$sotto" ] && [ "$suo_sotto" != common ]; then
        segnala "$file" "$incluso" "(un altro sottocomando)"
      fi
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- core reader documents format compaction session diagnostics route formatter motion decompiler importer \
           tool scenario \
           test_support bench fuzz compare | grep -E '\.(cpp|h)$')

while IFS= read -r nome; do
  echo "il tipo $nome è definito in più intestazioni:" $(git ls-files -- '*.h' | xargs grep -lE "^(struct|class) $nome( |$)")
  errori=1
done < <(git ls-files -- core reader documents format compaction session diagnostics route formatter motion decompiler \
           importer tool scenario test_support bench fuzz compare | grep -E '\.h$' |
         xargs sed -nE 's/^(struct|class) ([a-z_0-9]+)( final)? ?[{:].*/\2/p' | sort | uniq -d)

exit $errori

#!/usr/bin/env bash
# Compares what two versions of the core build from the same inputs: the
# version of COMMIT (default f656fc0, the last one before the folders by
# layer) and the working tree as it is now, uncommitted changes included.
#
# Extracts COMMIT into a temporary folder, builds the static library `nucleo`
# of each version (release, no window, no tests) with the generated route of
# bench/ and links one program, fuzz/confronto_versioni.cpp, against each.
# Both programs build every input with `memorizza_percorso` and print, one line
# per input, the outcome, the exit status the tool would give and the name,
# size and hash of every file left in the build's folder; the two outputs must
# be identical. The inputs are the tool's own build, the generated routes of
# 25, 125 and 1000 km and the inputs of fuzz/corpus_confronto/ (compaction fuzz
# inputs: alignment flag, line description, NUL, service description), or the
# arguments after COMMIT: files, folders of files, `--km N`, `--incorporato`.
#
#   scripts/confronta_versioni.sh [COMMIT [INPUT...]]
#
# Everything is built and run in the temporary folder (TMPDIR), removed at the
# end; nothing is fetched. JOBS sets the parallel compile jobs (default nproc);
# USCITE, a folder, keeps the two outputs there (precedente.txt, attuale.txt).
# Exit status: 0 when the outputs are identical, 1 when they differ (the first
# differences are printed), 2 when a version cannot be built or run.
set -euo pipefail
partenza=$(pwd)
cd "$(dirname "$0")/.."
radice=$(pwd)
commit=${1:-f656fc0}
[ $# -gt 0 ] && shift
if [ $# -gt 0 ]; then
  ingressi=("$@")
else
  ingressi=(--incorporato --km 25 --km 125 --km 1000 "$radice/fuzz/corpus_confronto")
fi
lavori=${JOBS:-$(nproc)}

fallisci() { echo "confronta_versioni: $*" >&2; exit 2; }

sha=$(git rev-parse --verify --quiet "$commit^{commit}") || fallisci "commit sconosciuto: $commit"
git cat-file -e "$sha:bench/percorso_generato.h" 2>/dev/null ||
  fallisci "il commit $commit non ha il percorso generato di bench/"

lavoro=$(mktemp -d "${TMPDIR:-/tmp}/confronta_versioni.XXXXXX")
trap 'rm -rf "$lavoro"' EXIT
inizio=$SECONDS

mkdir "$lavoro/precedente"
git archive --format=tar "$sha" | tar -x -C "$lavoro/precedente"

# One small project per version: the version's own tree as a subfolder (its
# flags, its `nucleo` and its `percorso_generato`), and the one program.
mkdir "$lavoro/progetto"
cat >"$lavoro/progetto/CMakeLists.txt" <<'FINE'
cmake_minimum_required(VERSION 3.25)
project(confronto_versioni LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_subdirectory(${ALBERO} albero EXCLUDE_FROM_ALL)
add_executable(confronto_versioni ${PROGRAMMA})
target_compile_options(confronto_versioni PRIVATE -Wall -Wextra -Wpedantic -Werror -ffp-contract=off)
target_link_libraries(confronto_versioni PRIVATE percorso_generato)
FINE

costruisci() {  # NAME TREE
  local nome=$1 albero=$2 cartella=$lavoro/costruzione_$1
  echo "== costruzione di $nome"
  if ! { cmake -S "$lavoro/progetto" -B "$cartella" -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_CXX_COMPILER="${CXX:-g++}" -DCREA_SCENARIO_FINESTRA=OFF -DBUILD_TESTING=OFF \
           -DALBERO="$albero" -DPROGRAMMA="$radice/fuzz/confronto_versioni.cpp" &&
         cmake --build "$cartella" -j"$lavori" --target confronto_versioni; } >"$lavoro/$nome.log" 2>&1; then
    tail -n 40 "$lavoro/$nome.log" >&2
    fallisci "la versione $nome non si costruisce"
  fi
}
costruisci precedente "$lavoro/precedente"
costruisci attuale "$radice"
echo "   costruite in $((SECONDS - inizio)) s"

esegui() {  # NAME
  local t0=$SECONDS
  mkdir -p "$lavoro/tmp_$1"
  if ! (cd "$partenza" && TMPDIR="$lavoro/tmp_$1" "$lavoro/costruzione_$1/confronto_versioni" "${ingressi[@]}") \
         >"$lavoro/$1.txt" 2>"$lavoro/$1.err"; then
    cat "$lavoro/$1.err" >&2
    fallisci "la versione $1 si è fermata (uscita diversa da 0)"
  fi
  echo "== $1: $(wc -l <"$lavoro/$1.txt") ingressi in $((SECONDS - t0)) s"
}
esegui precedente
esegui attuale

if [ -n "${USCITE:-}" ]; then
  mkdir -p "$USCITE" && cp "$lavoro/precedente.txt" "$lavoro/attuale.txt" "$USCITE/"
fi
echo "   esiti: $(cut -f3 "$lavoro/attuale.txt" | sort | uniq -c | tr -s ' ' | paste -sd ',' -)"
if cmp -s "$lavoro/precedente.txt" "$lavoro/attuale.txt"; then
  echo "confronta_versioni: uguali a $commit ($(git rev-parse --short "$sha")) in $((SECONDS - inizio)) s"
  exit 0
fi
echo "confronta_versioni: diversi da $commit; prime differenze (- $commit, + albero di lavoro):"
diff -u --label "$commit" --label attuale "$lavoro/precedente.txt" "$lavoro/attuale.txt" | sed -n '3,60p'
exit 1

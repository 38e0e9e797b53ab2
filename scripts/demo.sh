#!/usr/bin/env bash
# Main job: installs what is missing, builds the optimised library
# (build/release) with its jar, and translates English sentences into
# Spanish with the Java command-line translator through the real JNI entry
# points, on the phrase-based and on the neural road.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS"

JAVA="$(sed -n 's/^Java_JAVA_EXECUTABLE:FILEPATH=//p' build/release/CMakeCache.txt)"
JAR=build/release/java/lingvane-translate.jar
LIBDIR=build/release/translate/native
WRITER=build/release/translating/native_app/dictionary/testing/write_demo_dictionaries
MODEL=nlp/lexmora/vesk/nmt_decoder/data/en_es_small
work="$(mktemp -d /tmp/lingvane_demo.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/phrase" "$work/neural" "$work/cache"

# translate <source> <target> <dictionary dir> <sentences...>: prints each
# sentence and its translation. The library logs to standard error (kept in
# $work/log); the program prints results or the coded error.
translate() {
  local src="$1" trg="$2" dict="$3"
  shift 3
  local out
  out="$(printf '%s\n' "$@" | "$JAVA" -Djava.library.path="$LIBDIR" -jar "$JAR" \
    --source "$src" --target "$trg" --dict-dir "$dict" --cache-dir "$work/cache" \
    2>> "$work/log" || true)"
  if [[ "$(wc -l <<< "$out")" -ne $# ]]; then
    echo "  $out"
    return
  fi
  local i=0 line
  while IFS= read -r line; do
    i=$((i + 1))
    printf '  %-32s -> %s\n' "${!i}" "$line"
  done <<< "$out"
}

echo
echo "== 1. es->en from a directory without dictionaries"
translate es en "$work/empty" "hola mundo"

"$WRITER" "$work/phrase" "$work/neural" "$MODEL"

echo
echo "== 2. en->es on the phrase-based road: a writer-made dictionary of"
echo "      16 word translations with a Spanish bigram language model"
translate en es "$work/phrase" "hello world" "The cat eats." "the man reads a book" \
  "The dog drinks water." "the big dog"

echo
echo "== 3. en->es on the neural road: a dictionary carrying the small trained"
echo "      model of $MODEL (sentences it never saw in training)"
translate en es "$work/neural" "we want nineteen houses" "they want the blue books" \
  "the car is big" "i need sixteen dogs" "the cities are small" "nine hundred forty three"

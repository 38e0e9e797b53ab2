#!/usr/bin/env bash
# Main job: installs what is missing, builds the optimised library
# (build/release) with its jar and the dictionary builder, builds two
# dictionaries from data on this machine and translates with them through
# the Java command-line translator and the real JNI entry points:
#   - German to English, phrase-based: a phrase table made from Debian's
#     German-English dictionary and an English language model estimated
#     from the World English Bible (tools/dict_data/make_deu_eng.py);
#   - English to Spanish, neural: the small trained model in
#     nlp/lexmora/vesk/nmt_decoder/data/en_es_small, with a sixteen-word
#     phrase table beside it.
# The German-English input data is made once and kept in build/demo_data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS"

JAVA="$(sed -n 's/^Java_JAVA_EXECUTABLE:FILEPATH=//p' build/release/CMakeCache.txt)"
JAR=build/release/java/lingvane-translate.jar
LIBDIR=build/release/translate/native
BUILDER=build/release/tools/dict_builder/build_dictionary
MODEL=nlp/lexmora/vesk/nmt_decoder/data/en_es_small
DATA=build/demo_data/deu_eng
work="$(mktemp -d /tmp/lingvane_demo.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/de_en" "$work/en_es" "$work/cache"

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
  local i=0 line sentence
  while IFS= read -r line; do
    i=$((i + 1))
    sentence="${!i}"
    # Padded by characters, not bytes (printf's widths count bytes).
    printf '  %s%*s -> %s\n' "$sentence" $((34 - $(LC_ALL=C.UTF-8 wc -m <<< "$sentence") + 1)) '' "$line"
  done <<< "$out"
}

echo
echo "== 1. German to English, phrase-based"
if [[ ! -s "$DATA/phrases.tsv" || ! -s "$DATA/target_text.txt" ]]; then
  echo "   making the phrase table and the English text from Debian's packages ..."
  mkdir -p "$DATA"
  python3 tools/dict_data/make_deu_eng.py "$DATA"
fi
echo "   building the dictionary with build_dictionary ..."
"$BUILDER" --source=de --target=en --phrases="$DATA/phrases.tsv" \
  --target-text="$DATA/target_text.txt" --output-dir="$work/de_en" 2>> "$work/log"
ls -l "$work/de_en" | awk 'NR > 1 { printf "   %-40s %10d bytes\n", $9, $5 }'
translate de en "$work/de_en" "das Haus ist groß" "der Hund ist klein" \
  "ich habe ein Buch" "er liest ein Buch" "Die Katze schläft." "wir trinken Wasser" \
  "der Mann isst einen Apfel" "die Kinder spielen im Garten" "Wo ist der Bahnhof?" \
  "wir gehen nach Hause"

echo
echo "== 2. English to Spanish, neural (numbers, dates and short phrases)"
"$BUILDER" --source=en --target=es --phrases=tools/dict_builder/testdata/en_es_table.tsv \
  --arpa=tools/dict_builder/testdata/es.arpa --nmt-model="$MODEL" \
  --output-dir="$work/en_es" 2>> "$work/log"
translate en es "$work/en_es" "Nine hundred forty three." "On Friday June 30." "May 11." \
  "One hundred ninety four!" "We want nineteen houses." "The car is big." \
  "They want the blue books." "Nine hundred two." "You have two dogs?"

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
#     phrase table beside it;
#   - Japanese to English, phrase-based: a phrase table made from Debian's
#     Japanese-English dictionary (tools/dict_data/make_jpn_eng.py) with the
#     German pair's English text; the sentences are cut into words by the
#     built-in segmenter inside translation.
# The input data is made once and kept in build/demo_data. Every dictionary
# is kept in build/demo/dicts/<source>_<target> (try it afterwards with the
# command the README gives) and rebuilt only when it is missing or older
# than the builder or one of its inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS" --target translate_jni lingvane_translate build_dictionary

JAVA="$(sed -n 's/^Java_JAVA_EXECUTABLE:FILEPATH=//p' build/release/CMakeCache.txt)"
JAR=build/release/java/lingvane-translate.jar
LIBDIR=build/release/translate/native
BUILDER=build/release/tools/dict_builder/build_dictionary
MODEL=nlp/lexmora/vesk/nmt_decoder/data/en_es_small
DATA=build/demo_data/deu_eng
JA_DATA=build/demo_data/jpn_eng
DICTS=build/demo/dicts
work="$(mktemp -d /tmp/lingvane_demo.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cache"
# Standard error of every step; kept after the run (it outlives $work).
LOG=build/demo.log
: > "$LOG"

# fail_with_log <what>: says what failed, shows the end of the log and ends
# the demo.
fail_with_log() {
  echo "   $1 failed; the last lines of $LOG:"
  tail -n 15 "$LOG" | sed 's/^/   | /'
  exit 1
}

# build_dictionary <builder options...>: runs the dictionary builder and
# shows its progress lines as they come (they also go to $LOG).
build_dictionary() {
  "$BUILDER" "$@" 2>&1 | tee -a "$LOG" | sed 's/^build_dictionary: /   /' \
    || fail_with_log "build_dictionary"
}

# build_dict <source> <target> <input files or dirs...> -- <builder options...>:
# builds the dictionary into $DICTS/<source>_<target> unless its three files
# are all newer than the builder and every input; prints the files.
build_dict() {
  local src="$1" trg="$2"
  shift 2
  local inputs=("$BUILDER")
  while [[ "$1" != "--" ]]; do inputs+=("$1"); shift; done
  shift
  local dir="$DICTS/${src}_${trg}" lo hi
  lo="$(printf '%s\n' "$src" "$trg" | LC_ALL=C sort | head -n 1)"
  hi="$(printf '%s\n' "$src" "$trg" | LC_ALL=C sort | tail -n 1)"
  local base="$dir/merged_dict_${lo}_${hi}_25"
  local files=("${base}_both.bin" "${base}_from_${src}.bin" "${base}_update.bin")
  local stale=0 f input
  for f in "${files[@]}"; do
    [[ -f "$f" ]] || stale=1
  done
  if [[ $stale -eq 0 ]]; then
    while IFS= read -r input; do
      for f in "${files[@]}"; do
        if [[ "$input" -nt "$f" ]]; then stale=1; fi
      done
    done < <(find "${inputs[@]}" -type f)
  fi
  if [[ $stale -eq 1 ]]; then
    echo "   building $dir with build_dictionary ..."
    mkdir -p "$dir"
    build_dictionary --source="$src" --target="$trg" "$@" --output-dir="$dir"
  else
    echo "   $dir is up to date"
  fi
  ls -l "${files[@]}" | awk '{ n = split($9, p, "/"); printf "   %-40s %10d bytes\n", p[n], $5 }'
}

# translate <source> <target> <dictionary dir> <sentences...>: prints each
# sentence and its translation. The program's errors go to $LOG.
translate() {
  local src="$1" trg="$2" dict="$3"
  shift 3
  local out
  out="$(printf '%s\n' "$@" | "$JAVA" -Djava.library.path="$LIBDIR" -jar "$JAR" \
    --source "$src" --target "$trg" --dict-dir "$dict" --cache-dir "$work/cache" \
    2>> "$LOG")" || fail_with_log "the translator"
  if [[ "$(wc -l <<< "$out")" -ne $# ]]; then
    echo "  $out"
    return
  fi
  local i=0 line sentence
  while IFS= read -r line; do
    i=$((i + 1))
    sentence="${!i}"
    # Padded by display width (printf's widths count bytes; CJK characters
    # take two columns).
    printf '  %s%*s -> %s\n' "$sentence" $((34 - $(LC_ALL=C.UTF-8 wc -L <<< "$sentence") + 1)) '' "$line"
  done <<< "$out"
}

echo
echo "== 1. German to English, phrase-based"
if [[ ! -s "$DATA/phrases.tsv" || ! -s "$DATA/target_text.txt" ]]; then
  echo "   making the phrase table and the English text from Debian's packages ..."
  mkdir -p "$DATA"
  python3 tools/dict_data/make_deu_eng.py "$DATA" || { echo "   making the data failed"; exit 1; }
fi
COMPOUND_PARTS=nlp/morphology/compound_splitting/testing/data/german_compound_parts.txt
build_dict de en "$DATA/phrases.tsv" "$DATA/target_text.txt" "$COMPOUND_PARTS" -- \
  --phrases="$DATA/phrases.tsv" --target-text="$DATA/target_text.txt" \
  --compound-words="$COMPOUND_PARTS"
translate de en "$DICTS/de_en" "das Haus ist groß" "der Hund ist klein" \
  "ich habe ein Buch" "er liest ein Buch" "Die Katze schläft." "wir trinken Wasser" \
  "der Mann isst einen Apfel" "die Kinder spielen im Garten" "Wo ist der Bahnhof?" \
  "wir gehen nach Hause" "die Wasserzuleitung ist kaputt"

echo
echo "== 2. English to Spanish, neural (numbers, dates and short phrases)"
build_dict en es tools/dict_builder/testdata/en_es_table.tsv tools/dict_builder/testdata/es.arpa \
  "$MODEL" -- --phrases=tools/dict_builder/testdata/en_es_table.tsv \
  --arpa=tools/dict_builder/testdata/es.arpa --nmt-model="$MODEL"
translate en es "$DICTS/en_es" "Nine hundred forty three." "On Friday June 30." "May 11." \
  "One hundred ninety four!" "We want nineteen houses." "The car is big." \
  "They want the blue books." "Nine hundred two." "You have two dogs?"

echo
echo "== 3. Japanese to English, phrase-based (sentences segmented inside translation)"
if [[ ! -s "$JA_DATA/phrases.tsv" || tools/dict_data/make_jpn_eng.py -nt "$JA_DATA/phrases.tsv" ||
      tools/dict_data/jpn_eng_function_words.tsv -nt "$JA_DATA/phrases.tsv" ]]; then
  echo "   making the phrase table from Debian's edict package ..."
  mkdir -p "$JA_DATA"
  python3 tools/dict_data/make_jpn_eng.py --english-text="$DATA/target_text.txt" "$JA_DATA" ||
    { echo "   making the data failed"; exit 1; }
fi
build_dict ja en "$JA_DATA/phrases.tsv" "$DATA/target_text.txt" -- \
  --phrases="$JA_DATA/phrases.tsv" --target-text="$DATA/target_text.txt"
translate ja en "$DICTS/ja_en" "私は学生です" "これは本です" "水を飲みます" "犬と猫" \
  "私の友達は先生です" "明日東京に行きます" "東京は大きいです"

#!/usr/bin/env bash
# Runs bench/cli_against_build_bench: the command-line translator of this
# tree's optimised build (build/release) against the one of another build,
# German to English on the main job's phrase-based dictionary, in one run:
#   - long.txt: ten sentences of 2,000 words of the German sentences file of
#     the demo data (build/demo_data/deu_eng), sentence punctuation stripped;
#   - short.txt: the 1,000 sentences of that file as they are, five times
#     over (so that their time stands well above the start-up's variation).
# The ratio counter is this build's CPU time over the baseline's, net of
# start-up.
#
# usage: scripts/bench_cli_against_build.sh BASELINE_BUILD_DIR [benchmark options...]
#   BASELINE_BUILD_DIR  an optimised build directory of another commit with
#                       its translate_jni and lingvane_translate targets built,
#                       e.g. for commit C:
#                         git worktree add /tmp/base C && cd /tmp/base &&
#                         cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release &&
#                         cmake --build build/release --target translate_jni lingvane_translate
#                       and then: scripts/bench_cli_against_build.sh /tmp/base/build/release
# The dictionary is build/demo/dicts/de_en when scripts/demo.sh has made it
# (LV_BENCH_DICT_DIR names another), otherwise it is built here as the demo
# builds it. LV_BENCH_ROUNDS sets the rounds per input (default 5).
set -euo pipefail
if [[ $# -lt 1 || "$1" == -h || "$1" == --help ]]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  [[ $# -ge 1 ]] && exit 0 || exit 2
fi
BASELINE="$(cd "$1" && pwd)"
shift
if [[ ! -f "$BASELINE/java/lingvane-translate.jar" || ! -d "$BASELINE/translate/native" ]]; then
  echo "$BASELINE: no java/lingvane-translate.jar or translate/native; build the targets" \
    "translate_jni and lingvane_translate there" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS" \
  --target build_dictionary translate_jni lingvane_translate cli_against_build_bench
JAVA="$(sed -n 's/^Java_JAVA_EXECUTABLE:FILEPATH=//p' build/release/CMakeCache.txt)"
DATA=build/demo_data/deu_eng
if [[ ! -s "$DATA/phrases.tsv" || ! -s "$DATA/german_sentences.txt" ]]; then
  mkdir -p "$DATA"
  python3 tools/dict_data/make_deu_eng.py "$DATA"
fi
work="$(mktemp -d /tmp/cli_against_build_bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
DICT="${LV_BENCH_DICT_DIR:-build/demo/dicts/de_en}"
if ! ls "$DICT"/merged_dict_de_en_25_*.bin >/dev/null 2>&1; then
  DICT="$work/dict"
  mkdir -p "$DICT"
  build/release/tools/dict_builder/build_dictionary --source=de --target=en \
    --phrases="$DATA/phrases.tsv" --target-text="$DATA/target_text.txt" \
    --compound-words=nlp/morphology/compound_splitting/testing/data/german_compound_parts.txt \
    --output-dir="$DICT" 2> "$work/build.log" || { cat "$work/build.log"; exit 1; }
fi
python3 - "$DATA/german_sentences.txt" "$work/long.txt" <<'EOF'
import sys
words = []
for line in open(sys.argv[1], encoding="utf-8"):
    for token in line.split():
        token = token.strip(".,;:!?\"'()")
        if token:
            words.append(token)
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for i in range(10):
        out.write(" ".join(words[(i * 2000 + j) % len(words)] for j in range(2000)) + "\n")
EOF
for _ in 1 2 3 4 5; do cat "$DATA/german_sentences.txt"; done > "$work/short.txt"
TMPDIR="$work" LV_BENCH_JAVA="$JAVA" LV_BENCH_BUILD="$PWD/build/release" \
  LV_BENCH_BASELINE_BUILD="$BASELINE" LV_BENCH_DICT_DIR="$(cd "$DICT" && pwd)" \
  LV_BENCH_SOURCE=de LV_BENCH_TARGET=en LV_BENCH_INPUTS="$work/long.txt:$work/short.txt" \
  build/release/bench/cli_against_build_bench "$@"

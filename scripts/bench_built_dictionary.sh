#!/usr/bin/env bash
# Builds the German-English dictionary as the main job does (the input data
# is kept in build/demo_data) and runs bench/built_dictionary_bench on it:
# file sizes, load time against reading and checksumming the files once,
# resident memory after the load, words per second over 1,000 German
# sentences on one thread, and 2,000 of their words as one sentence against
# the same words as 100 sentences of 20. Extra arguments go to the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS" --target build_dictionary built_dictionary_bench
DATA=build/demo_data/deu_eng
if [[ ! -s "$DATA/phrases.tsv" || ! -s "$DATA/german_sentences.txt" ]]; then
  mkdir -p "$DATA"
  python3 tools/dict_data/make_deu_eng.py "$DATA"
fi
work="$(mktemp -d /tmp/built_dictionary_bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
start=$(date +%s.%N)
build/release/tools/dict_builder/build_dictionary --source=de --target=en \
  --phrases="$DATA/phrases.tsv" --target-text="$DATA/target_text.txt" --output-dir="$work" \
  2> "$work.log" || { cat "$work.log"; exit 1; }
echo "build_dictionary: $(echo "$(date +%s.%N) - $start" | bc) s"
LV_BENCH_DICT_DIR="$work" LV_BENCH_SOURCE=de LV_BENCH_TARGET=en \
  LV_BENCH_SENTENCES="$DATA/german_sentences.txt" \
  build/release/bench/built_dictionary_bench "$@" 2> "$work.log"
rm -f "$work.log"

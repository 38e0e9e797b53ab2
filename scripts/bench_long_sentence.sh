#!/usr/bin/env bash
# Builds the English-to-Spanish dictionary as the main job does (the small
# trained neural model with the sixteen-word phrase table and its language
# model) and runs bench/long_sentence_bench on it: one line of 16 KiB to
# 1 MiB without sentence punctuation, time and peak resident memory per
# character, against the same characters cut beforehand into short
# requests. Extra arguments go to the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS" --target build_dictionary long_sentence_bench
work="$(mktemp -d /tmp/long_sentence_bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
build/release/tools/dict_builder/build_dictionary --source=en --target=es \
  --phrases=tools/dict_builder/testdata/en_es_table.tsv \
  --arpa=tools/dict_builder/testdata/es.arpa \
  --nmt-model=nlp/lexmora/vesk/nmt_decoder/data/en_es_small --output-dir="$work" \
  2> "$work/build.log" || { cat "$work/build.log"; exit 1; }
rm -f "$work/build.log"
LV_BENCH_DICT_DIR="$work" LV_BENCH_SOURCE=en LV_BENCH_TARGET=es \
  build/release/bench/long_sentence_bench "$@"

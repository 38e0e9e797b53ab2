#!/usr/bin/env bash
# build_dictionary and lm_builder when memory runs out: exit status 1, one
# line "PROGRAM: out of memory while STEP" (no abort, no sanitizer report),
# the output directory left empty and an earlier lm_builder output left as
# it was, with no temporary file beside it. Memory runs out through
# LARGE_NEW_THROWS (operator new failing from a set size, put first with
# LD_PRELOAD) in every build, and under `ulimit -v` as well where the
# build has no sanitizer (whose shadow memory needs a huge address space).
#   run_out_of_memory_test.sh <build_dictionary> <lm_builder> <large_new_throws> <sanitized: ON|OFF>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../translate/native/testing/large_new_throws.sh"
builder="$1" lm_builder="$2" thrower="$3" sanitized="$4"
work="$(mktemp -d /tmp/builders_out_of_memory_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail=0

# Inputs large enough that the build's own allocations reach the limits.
awk 'BEGIN { for (i = 0; i < 20000; i++)
  printf "q%dw x%d\tt%d y%d\t0.%d\n", i, i % 700, i % 900, i % 50, 1 + i % 9 }' > "$work/table.tsv"
awk 'BEGIN { srand(4); for (i = 0; i < 20000; i++) { s = "";
  for (j = 0; j < 8; j++) s = s " t" int(rand() * 900) " y" int(rand() * 50); print substr(s, 2) } }' \
  > "$work/text.txt"
awk 'BEGIN { for (i = 0; i < 30000; i++) printf "t%d y%d\t%d.5\n", i % 900, i, 1 + i % 4 }' \
  > "$work/ngrams.lst"

# expect_out_of_memory <name> <step> <output dir> <command...>: the command
# (run by the caller's wrapper) ends as described above.
expect_out_of_memory() {
  local name="$1" step="$2" out="$3"
  shift 3
  local status=0
  "$@" > /dev/null 2> "$work/err" || status=$?
  local last
  last="$(tail -n 1 "$work/err")"
  if [[ "$status" -ne 1 || "$last" != *": out of memory while $step"* ]] \
      || [[ "$(grep -c 'out of memory' "$work/err")" -ne 1 ]] \
      || grep -qE 'terminate called|AddressSanitizer|runtime error' "$work/err" \
      || [[ -n "$(ls -A "$out")" ]]; then
    echo "FAIL $name: status $status, output $(ls -A "$out" | tr '\n' ' ')"
    cat "$work/err"
    fail=1
  fi
}

# with_thrower <bytes> <command...>
with_thrower() {
  with_large_new_throws "$thrower" "$@"
}

# with_ulimit <KiB> <command...>: in a subshell, without core files.
with_ulimit() {
  local kib="$1"
  shift
  (ulimit -c 0; ulimit -v "$kib"; exec "$@")
}

build() {
  rm -rf "$work/out" && mkdir "$work/out"
  "$@" "$builder" --source=de --target=en --phrases="$work/table.tsv" \
    --target-text="$work/text.txt" --output-dir="$work/out"
}
mkdir "$work/out" "$work/lm"
expect_out_of_memory "build_dictionary, the phrase pairs" "reading the phrase pairs of $work/table.tsv" \
  "$work/out" build with_thrower 1500000
expect_out_of_memory "build_dictionary, the language model" "reading $work/text.txt and estimating" \
  "$work/out" build with_thrower 8000000

echo earlier > "$work/lm/o.seg"
lm() { "$@" "$lm_builder" --input "$work/ngrams.lst" --output "$work/lm/o.seg"; }
check_lm_output() {
  if [[ "$(cat "$work/lm/o.seg")" != earlier || "$(ls -A "$work/lm")" != o.seg ]]; then
    echo "FAIL lm_builder changed its output: $(ls -A "$work/lm" | tr '\n' ' ')"
    fail=1
  fi
}
mkdir "$work/empty"
expect_out_of_memory "lm_builder, the input" "reading $work/ngrams.lst" "$work/empty" \
  lm with_thrower 500000
check_lm_output

if [[ "$sanitized" != ON ]]; then
  # 100 MB of address space for the dictionary, 30 MB for a language model
  # of 200,000 n-grams (lm_builder itself starts in less than 20 MB).
  expect_out_of_memory "build_dictionary under ulimit" "" "$work/out" build with_ulimit 100000
  awk 'BEGIN { for (i = 0; i < 200000; i++) printf "t%d y%d\t%d.5\n", i % 900, i, 1 + i % 4 }' \
    > "$work/ngrams.lst"
  expect_out_of_memory "lm_builder under ulimit" "" "$work/empty" lm with_ulimit 30000
  check_lm_output
fi

if [[ "$fail" -ne 0 ]]; then exit 1; fi
echo "PASS builders out of memory test"

#!/usr/bin/env bash
# The command lines as a new user meets them, following the README: every
# tool answers --help; a French-English dictionary made from a FreeDict-style
# dictionary with the generic script, built and loaded with the commands the
# README gives, translates with nothing on standard error (elided "l'" as a
# table entry matches "l'eau"); load errors and a missing native library
# say what to change.
#   run_command_line_test.sh <java> <jar> <library dir> <build_dictionary> <lm_builder>
#                            <tools/dict_data dir>
set -euo pipefail
source "$(dirname "$0")/jvm_test_lib.sh"
java="$1" jar="$2" libdir="$3" builder="$4" lm_builder="$5" dict_data="$6"
work="$(mktemp -d /tmp/command_line_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{fr_en,cache}
fail=0
# The scripts run without the sanitizer runtime the VM needs.
python() { env -u LD_PRELOAD python3 "$@"; }

# expect <name> <status> <stream file> <text> -- <command...>: runs the
# command (stdout to $work/out, stderr to $work/err) and checks its status
# and that the stream holds the text.
expect() {
  local name="$1" want="$2" stream="$3" text="$4"
  shift 5
  local status=0
  "$@" > "$work/out" 2> "$work/err" || status=$?
  cat "$work/err" >> "$work/stderr"
  if [[ "$status" -ne "$want" ]]; then
    echo "FAIL $name: status $status, want $want"; cat "$work/err"; fail=1
  elif ! grep -qF -- "$text" "$work/$stream"; then
    echo "FAIL $name: no '$text' in $stream:"; cat "$work/$stream"; fail=1
  fi
}
translator=("$java" -Djava.library.path="$libdir" -jar "$jar")

for tool in "$builder" "$lm_builder" "${translator[*]}"; do
  # shellcheck disable=SC2086
  expect "$tool --help" 0 out "usage:" -- $tool --help
  expect "$tool -h" 0 out "--help" -- $tool -h
done

# Without the library path: one line saying how to run it.
expect "no library path" 2 err "-Djava.library.path=" -- \
  "$java" -jar "$jar" --source fr --target en --dict-dir "$work/fr_en" --cache-dir "$work/cache"
if [[ "$(wc -l < "$work/err")" -ne 1 ]] || grep -q "Exception\|	at " "$work/err"; then
  echo "FAIL no library path: want one line"; cat "$work/err"; fail=1
fi

# French to English from a FreeDict-style dictionary and English text.
python "$dict_data/testing/freedict_fixture.py" "$work/dictd"
printf '%s\n' "The water is good." "The man drinks water." "The house is big." \
  "The cat is good." > "$work/english.txt"
python "$dict_data/make_freedict_pair.py" --dict fra-eng --dict-dir "$work/dictd" \
  --target-text "$work/english.txt" "$work/data" > /dev/null
expect "build_dictionary" 0 err "wrote $work/fr_en" -- "$builder" --source fr --target en \
  --phrases "$work/data/phrases.tsv" --target-text="$work/data/target_text.txt" \
  --output-dir "$work/fr_en"
printf '%s\n' "l'eau est bonne" "la maison est grande" "L'homme boit l'eau." \
  > "$work/french.txt"
expect "translate" 0 out "the water is good" -- \
  "${translator[@]}" --source fr --target=en --dict-dir "$work/fr_en" --cache-dir="$work/cache" \
  < "$work/french.txt"
want="the water is good
the house is big
The man drinks the water."
if [[ "$(cat "$work/out")" != "$want" ]]; then
  echo "FAIL translations:"; cat "$work/out"; fail=1
fi
if [[ -s "$work/err" ]]; then echo "FAIL: the translator wrote to standard error"; fail=1; fi
expect "--verbose" 0 err ".cc:" -- "${translator[@]}" --verbose --source fr \
  --target en --dict-dir "$work/fr_en" --cache-dir "$work/cache" < /dev/null
if ! grep -q "^I" "$work/err"; then echo "FAIL: --verbose shows no INFO line"; fail=1; fi

# Load errors name the files and directories and what to change.
args=(--dict-dir "$work/fr_en" --cache-dir "$work/cache")
expect "wrong pair" 3 err "merged_dict_de_en_25_from_de.bin (missing)" -- \
  "${translator[@]}" --source de --target en "${args[@]}" < /dev/null
expect "wrong pair" 3 err "holds dictionaries for: fr->en" -- \
  "${translator[@]}" --source de --target en "${args[@]}" < /dev/null
expect "unknown code" 3 err "xx is not a language code the library knows" -- \
  "${translator[@]}" --source xx --target en "${args[@]}" < /dev/null
expect "no directory" 3 err "but $work/none does not exist" -- \
  "${translator[@]}" --source fr --target en --dict-dir "$work/none" --cache-dir "$work/cache" \
  < /dev/null
expect "no cache directory" 3 err "$work/nocache (--cache-dir) does not exist: create it" -- \
  "${translator[@]}" --source fr --target en --dict-dir "$work/fr_en" \
  --cache-dir "$work/nocache" < /dev/null
expect "same language" 2 err "--source and --target are both fr" -- \
  "${translator[@]}" --source fr --target fr "${args[@]}" < /dev/null
# A code of the tag's form but longer than the library takes is refused on
# the command line, not answered with file names that cannot exist.
expect "long code" 2 err "--source abcdefgh-abcdefgh is not a language code" -- \
  "${translator[@]}" --source abcdefgh-abcdefgh --target en "${args[@]}" < /dev/null
expect "missing value" 2 err "--cache-dir needs a value" -- \
  "${translator[@]}" --source fr --target en --dict-dir "$work/fr_en" --cache-dir

finish_jvm_test 0 "command line test"

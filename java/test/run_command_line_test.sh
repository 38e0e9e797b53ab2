#!/usr/bin/env bash
# The command lines as a new user meets them, following the README: every
# tool answers --help; a French-English dictionary made from a FreeDict-style
# dictionary with the generic script, built and loaded with the commands the
# README gives, translates with nothing on standard error (elided "l'" as a
# table entry matches "l'eau"); load errors and a missing native library
# say what to change. Standard output holds one line per input line in every
# failure, and the exit status tells whether every line was translated and
# written.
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
  "$java" -jar "$jar" --source fr --target en --dict-dir "$work/fr_en" --cache-dir "$work/cache" \
  < /dev/null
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

# Lines end at "\n" only: a CR before it is dropped, a CR inside a line is
# a space and never starts a second output line.
printf "l'eau est bonne\r\nla maison\rest grande\n" > "$work/cr.txt"
expect "CR" 0 out "the water is good" -- "${translator[@]}" "${args[@]}" --source fr \
  --target en < "$work/cr.txt"
if [[ "$(wc -l < "$work/out")" -ne 2 ]] || grep -q $'\r' "$work/out"; then
  echo "FAIL CR: want two lines without CR"; od -c "$work/out" | head; fail=1
fi

# A reader that has gone stops the translator at once (endless input would
# otherwise never end), quietly and with a non-zero status; a full disk is
# one line on standard error.
set +e
yes "l'eau est bonne" | timeout 120 "${translator[@]}" "${args[@]}" --source fr --target en \
  2> "$work/err" | head -1 > /dev/null
statuses=("${PIPESTATUS[@]}")
set -e
status="${statuses[1]}"
cat "$work/err" >> "$work/stderr"
if [[ "$status" -eq 0 || "$status" -eq 124 || -s "$work/err" ]]; then
  echo "FAIL closed pipe: status $status (want quiet non-zero)"; cat "$work/err"; fail=1
fi
expect "full disk" 1 err "cannot write standard output (line 1): No space left on device" -- \
  bash -c '"$@" > /dev/full' _ "${translator[@]}" "${args[@]}" --source fr --target en \
  < "$work/french.txt"
if [[ "$(wc -l < "$work/err")" -ne 1 ]]; then echo "FAIL full disk: want one line"; fail=1; fi

# A damaged OCR cache is rebuilt; its dump never reaches standard output.
cache_file="$work/cache/merged_dict_en_fr_25_ocrfrom_fr.bin"
truncate -s "$(( $(stat -c %s "$cache_file") / 2 ))" "$cache_file"
expect "damaged cache" 0 out "the water is good" -- \
  "${translator[@]}" "${args[@]}" --source fr --target en < "$work/french.txt"
if [[ "$(cat "$work/out")" != "$want" ]]; then echo "FAIL damaged cache:"; cat "$work/out"; fail=1; fi

# lines_only <name>: standard output holds one empty line per line of
# french.txt.
lines_only() {
  if ! cmp -s "$work/out" <(printf '\n\n\n'); then
    echo "FAIL $1: want three empty lines on standard output:"; cat "$work/out"; fail=1
  fi
}
both=merged_dict_en_fr_25_both.bin
from=merged_dict_en_fr_25_from_fr.bin

# Files the library cannot use are named with the reason; a named pipe in
# place of a file never blocks the load.
mkdir -p "$work/bad"
reset_bad() { rm -f "$work/bad/"*; cp "$work/fr_en/"*.bin "$work/bad/"; }
bad_args=(--source fr --target en --dict-dir "$work/bad" --cache-dir "$work/cache")
reset_bad; rm "$work/bad/$from"; mkfifo "$work/bad/$from"
expect "named pipe" 3 err "$from (is a named pipe, not a regular file)" -- \
  timeout 120 "${translator[@]}" "${bad_args[@]}" < "$work/french.txt"
lines_only "named pipe"
reset_bad; truncate -s 1000 "$work/bad/$both"
expect "truncated" 3 err "$both in $work/bad (--dict-dir) is truncated" -- \
  "${translator[@]}" "${bad_args[@]}" < "$work/french.txt"
lines_only "truncated"
if grep -q "dictionary_dir = \|SanityCheck" "$work/err"; then
  echo "FAIL: the library's dump without --verbose"; cat "$work/err"; fail=1
fi
expect "dump under --verbose" 3 err "dictionary_dir = " -- \
  "${translator[@]}" "${bad_args[@]}" --verbose < /dev/null
reset_bad
python -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[100] ^= 1
open(sys.argv[1], "wb").write(b)' "$work/bad/$from"
expect "flipped byte" 3 err "$from in $work/bad (--dict-dir) fails its checksum" -- \
  "${translator[@]}" "${bad_args[@]}" < "$work/french.txt"
# The from file of another build (its language model has one sentence more)
# beside this build's files.
mkdir -p "$work/fr_en2"
{ cat "$work/data/target_text.txt"; echo "The water is big."; } > "$work/target_text2.txt"
expect "second build" 0 err "wrote $work/fr_en2" -- "$builder" --source fr --target en \
  --phrases "$work/data/phrases.tsv" --target-text="$work/target_text2.txt" \
  --output-dir "$work/fr_en2"
if cmp -s "$work/fr_en/$from" "$work/fr_en2/$from"; then
  echo "FAIL: the second build wrote the same from file"; fail=1
fi
reset_bad; cp "$work/fr_en2/$from" "$work/bad/$from"
expect "mixed builds" 3 err \
  "$both and $from in $work/bad (--dict-dir) come from different builds of build_dictionary" -- \
  "${translator[@]}" "${bad_args[@]}" < "$work/french.txt"
lines_only "mixed builds"

# Rule files: the file and the reason are named, not the intact dictionary.
: > "$work/empty.pb"
printf 'junk junk junk' > "$work/junk.pb"
for rule in "empty.pb:is empty" "junk.pb:does not hold valid rules" ".:is a directory"; do
  file="$work/${rule%%:*}" why="${rule#*:}"
  expect "rules $file" 3 err "the rules file $file (--stt-rr) $why" -- \
    "${translator[@]}" "${args[@]}" --source fr --target en --stt-rr "$file" < "$work/french.txt"
  lines_only "rules $file"
  if grep -q "rebuild" "$work/err"; then echo "FAIL: rules blame the dictionary"; fail=1; fi
done

# A native library on the path that cannot be loaded: the loader's reason.
mkdir -p "$work/badlib"
printf 'not a library' > "$work/badlib/libtranslate_jni.so"
expect "unloadable library" 2 err "cannot be loaded: $work/badlib/libtranslate_jni.so:" -- \
  "$java" -Djava.library.path="$work/badlib" -jar "$jar" "${args[@]}" --source fr --target en \
  < /dev/null

finish_jvm_test 0 "command line test"

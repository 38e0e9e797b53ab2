#!/usr/bin/env bash
# The command lines as a new user meets them, following the README: every
# tool answers --help; a French-English dictionary made from a FreeDict-style
# dictionary with the generic script, built and loaded with the commands the
# README gives, translates with nothing on standard error (elided "l'" as a
# table entry matches "l'eau"); load errors and a missing native library
# say what to change. Standard output holds one line per input line in every
# failure, and the exit status tells whether every line was translated and
# written: a line memory ran out for (in the library, or in a small Java
# heap) is an empty line, one message naming it and exit status 1. Standard
# error holds only the translator's own messages without --verbose.
#   run_command_line_test.sh <java> <jar> <library dir> <build_dictionary> <lm_builder>
#                            <tools/dict_data dir> <large_new_throws library>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../translate/native/testing/large_new_throws.sh"
source "$(dirname "$0")/jvm_test_lib.sh"
java="$1" jar="$2" libdir="$3" builder="$4" lm_builder="$5" dict_data="$6" thrower="$7"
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

# Files the library refuses for what they hold, though their own checksums
# hold, are named with the library's reason and the fix, never with memory:
# a segment of a newer version, a segment whose own checksum fails, and two
# builds written before build ids existed (the second with one more entry).
edit() { python "$(dirname "$0")/edit_dictionary_file.py" "$@"; }
mkdir -p "$work/fr_en3" "$work/old"
{ cat "$work/data/phrases.tsv"; printf 'chaton\tkitten\t1\n'; } > "$work/phrases3.tsv"
expect "third build" 0 err "wrote $work/fr_en3" -- "$builder" --source fr --target en \
  --phrases "$work/phrases3.tsv" --target-text="$work/data/target_text.txt" \
  --output-dir "$work/fr_en3"
cp "$work/fr_en/"*.bin "$work/old/"
cp "$work/fr_en3/$both" "$work/old/$both"
for f in "$work/old/"*.bin; do edit strip_id "$f"; done
for c in "version:$both:1:of version 2.0; this version of the library reads version 1" \
         "flip:$from:1:$from in $work/bad (--dict-dir) fails the checksum of its segment 1" \
         "old builds:::that depends on a segment none of the files holds"; do
  IFS=: read -r how file segment text <<< "$c"
  if [[ "$how" == "old builds" ]]; then
    rm -f "$work/bad/"*; cp "$work/old/"*.bin "$work/bad/"
  else
    reset_bad; edit "$how" "$work/bad/$file" "$segment"
  fi
  expect "refused: $how" 3 err "$text" -- "${translator[@]}" "${bad_args[@]}" < "$work/french.txt"
  lines_only "refused: $how"
  if grep -q "memory" "$work/err" || ! grep -q "rebuild the fr->en dictionary" "$work/err"; then
    echo "FAIL refused: $how: want the fix and no memory"; cat "$work/err"; fail=1
  fi
done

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

# A sentence of 32,768 words, one more than the phrase decoder counts, is
# translated in parts: every word.
python -c 'print(" ".join(["eau"] * 32768))' > "$work/long.txt"
expect "32768 words" 0 out "water water" -- \
  "${translator[@]}" "${args[@]}" --source fr --target en < "$work/long.txt"
if [[ "$(tr ' ' '\n' < "$work/out" | grep -c '^water$')" -ne 32768 ]]; then
  echo "FAIL 32768 words: not every word translated"; head -c 200 "$work/out"; fail=1
fi

# A rule file whose string is no UTF-8: protobuf's complaint goes through the
# library's log, so without --verbose standard error has only the
# explanation.
printf '\x0a\x04\x0a\x02\xff\xfe' > "$work/utf8.pb"
expect "rules utf8" 3 err "the rules file $work/utf8.pb (--stt-rr) does not hold valid rules" -- \
  "${translator[@]}" "${args[@]}" --source fr --target en --stt-rr "$work/utf8.pb" < /dev/null
if grep -q "libprotobuf" "$work/err"; then
  echo "FAIL rules utf8: protobuf's log on standard error"; cat "$work/err"; fail=1
fi

# A dictionary file over 2 GiB (sparse) is named with its size.
reset_bad; truncate -s 3G "$work/bad/$both"
expect "over 2 GiB" 3 err "$both (is 3221225472 bytes: the library reads no file over 2 GiB" -- \
  "${translator[@]}" "${bad_args[@]}" < /dev/null
if grep -q "OCR cache" "$work/err"; then echo "FAIL over 2 GiB: blames the cache"; fail=1; fi
rm -f "$work/bad/"*

# in_short_memory <bytes> <command...>: runs the command with every C++
# allocation of that many bytes or more failing (the VM's own are not C++).
in_short_memory() {
  with_large_new_throws "$thrower" "$@"
}
# three_lines <name> <status>: standard output is the first and third
# translations around an empty line, and standard error one line naming
# line 2, with no stack trace.
three_lines() {
  if [[ "$(cat "$work/out")" != "the water is good

the house is big" ]]; then
    echo "FAIL $1: want a translation, an empty line, a translation:"; cat "$work/out"; fail=1
  fi
  if [[ "$(wc -l < "$work/err")" -ne 1 ]] || grep -q "Exception\|Error\|	at " "$work/err"; then
    echo "FAIL $1: want one line on standard error:"; cat "$work/err"; fail=1
  fi
}
# A line the library stops for want of memory comes back as the caller's
# own text: it is not translated.
{ echo "l'eau est bonne"; head -c $((8 << 20)) /dev/zero | tr '\0' a; echo
  echo "la maison est grande"; } > "$work/large.txt"
expect "stopped line" 1 err "line 2 was not translated: out of memory" -- \
  in_short_memory $((4 << 20)) "${translator[@]}" "${args[@]}" --source fr --target en \
  < "$work/large.txt"
three_lines "stopped line"
# A line the library stops for another failure than memory says so.
LV_THROW_NEW_AS=system_error expect "stopped line, no memory" 1 err \
  "line 2 was not translated: the library stopped" -- in_short_memory $((4 << 20)) \
  "${translator[@]}" "${args[@]}" --source fr --target en < "$work/large.txt"
three_lines "stopped line, no memory"
# A line too large for the Java heap is dropped and the next one translated.
{ echo "l'eau est bonne"; head -c $((1 << 20)) /dev/zero | tr '\0' a; echo
  echo "la maison est grande"; } > "$work/heap.txt"
expect "small heap" 1 err "line 2 was not translated: out of memory" -- \
  "$java" -Xmx8m -Djava.library.path="$libdir" -jar "$jar" "${args[@]}" --source fr --target en \
  < "$work/heap.txt"
three_lines "small heap"

# A load that runs out of memory says so, and blames neither the intact
# dictionary nor the rule files (64 KiB: enough for the library's own
# tables, built when it is loaded, too little for loading a dictionary).
printf '\x0a\x0a\x0a\x03eau\x12\x03sea' > "$work/stt.pb"
for rules in "" "--stt-rr $work/stt.pb"; do
  # shellcheck disable=SC2086
  expect "load out of memory $rules" 3 err "load error 2: memory ran out while loading" -- \
    in_short_memory 65536 "${translator[@]}" "${args[@]}" --source fr --target en $rules \
    < /dev/null
  if grep -q "rebuild\|rules file" "$work/err"; then
    echo "FAIL load out of memory $rules: blames the files"; cat "$work/err"; fail=1
  fi
done

# A load the library stops for another failure is not called memory.
LV_THROW_NEW_AS=system_error expect "load stopped, no memory" 3 err \
  "the library says: Dictionary load stopped by" -- in_short_memory 65536 \
  "${translator[@]}" "${args[@]}" --source fr --target en < /dev/null
if grep -q "memory" "$work/err"; then
  echo "FAIL load stopped, no memory: names memory"; cat "$work/err"; fail=1
fi
# After a failed load, a line larger than the Java heap still gives its
# empty line: one output line per input line, exit 3.
{ echo eins; head -c $((80 << 20)) /dev/zero | tr '\0' a; echo; echo zwei; } > "$work/huge.txt"
expect "failed load, huge line" 3 err "but $work/none does not exist" -- \
  "$java" -Xmx48m -Djava.library.path="$libdir" -jar "$jar" --source fr --target en \
  --dict-dir "$work/none" --cache-dir "$work/cache" < "$work/huge.txt"
lines_only "failed load, huge line"
rm -f "$work/huge.txt"

# A native library on the path that cannot be loaded: the loader's reason.
mkdir -p "$work/badlib"
printf 'not a library' > "$work/badlib/libtranslate_jni.so"
expect "unloadable library" 2 err "cannot be loaded: $work/badlib/libtranslate_jni.so:" -- \
  "$java" -Djava.library.path="$work/badlib" -jar "$jar" "${args[@]}" --source fr --target en \
  < /dev/null

finish_jvm_test 0 "command line test"

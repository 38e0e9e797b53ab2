#!/usr/bin/env bash
# Translates through the command-line translator in a real Java VM, with the
# JNI library's own engines, over writer-made English-to-Spanish
# dictionaries: the phrase-based one (word table and language model) and
# the neural one (the trained model).
#   run_real_engines_test.sh <java> <jar> <library dir> <write_demo_dictionaries> <model dir>
set -euo pipefail
java="$1" jar="$2" libdir="$3" writer="$4" model="$5"
work="$(mktemp -d /tmp/translate_real_engines_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{phrase,neural,cache}
"$writer" "$work/phrase" "$work/neural" "$model"

fail=0
# check <dictionary dir> <input lines> <expected lines>
check() {
  local got
  got="$(printf '%s\n' "$2" | "$java" -Djava.library.path="$libdir" -jar "$jar" \
    --source en --target es --dict-dir "$1" --cache-dir "$work/cache" 2>> "$work/stderr")" \
    || { echo "FAIL: translator exit status $? for $1"; fail=1; }
  if [[ "$got" != "$3" ]]; then
    echo "FAIL ($1):"; echo "  want: ${3//$'\n'/ | }"; echo "  got:  ${got//$'\n'/ | }"; fail=1
  fi
}

# Phrase-based: word translations, kept in order except where the language
# model prefers the Spanish order of adjective and noun; the diagnostic
# query is an ordinary word here.
check "$work/phrase" \
"hello world
The cat eats.
the man reads a book
the big dog
hcgwvnoujaesif" \
"hola mundo
El gato come.
el hombre lee un libro
el perro grande
hcgwvnoujaesif"

# Neural: sentences the model never saw in training; the diagnostic query
# is answered only by a state that holds a neural decoder.
check "$work/neural" \
"we want nineteen houses
they want the blue books
the car is big
hcgwvnoujaesif" \
"queremos diecinueve casas
quieren los libros azules
el coche es grande
20171219-0730_N"

if grep -q 'ERROR: AddressSanitizer\|runtime error:' "$work/stderr"; then
  echo "FAIL sanitizer report:"; fail=1
fi
if [[ $fail -ne 0 ]]; then
  echo "--- stderr of the VMs ---"; cat "$work/stderr"
  exit 1
fi
echo "real engines test passed"

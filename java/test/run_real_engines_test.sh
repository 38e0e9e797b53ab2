#!/usr/bin/env bash
# Translates through the command-line translator in a real Java VM, with the
# JNI library's own engines, over writer-made English-to-Spanish
# dictionaries: the phrase-based one (word table and language model) and
# the neural one (the trained model).
#   run_real_engines_test.sh <java> <jar> <library dir> <write_demo_dictionaries> <model dir>
set -euo pipefail
source "$(dirname "$0")/jvm_test_lib.sh"
java="$1" jar="$2" libdir="$3" writer="$4" model="$5"
work="$(mktemp -d /tmp/translate_real_engines_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{phrase,neural,cache}
"$writer" "$work/phrase" "$work/neural" "$model"

fail=0
# check <dictionary dir> <input lines> <expected lines>: en to es.
check() { check_translation en es "$@"; }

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

# Neural: sentences the model never saw in training (short sentences without
# final punctuation are given a period); the diagnostic query is answered
# only by a state that holds a neural decoder.
check "$work/neural" \
"we want nineteen houses
they want the blue books
the car is big
hcgwvnoujaesif" \
"queremos diecinueve casas.
quieren los libros azules.
el coche es grande.
20171219-0730_N"

finish_jvm_test 0 "real engines test"

#!/usr/bin/env bash
# The preprocessing steps the dictionary builder adds to a dictionary, on
# the phrase-based road through the command-line translator in a real Java
# VM with the JNI library's own engines:
#   - decompounding: a German dictionary built with --compound-words splits
#     an unknown compound into parts the table translates;
#   - British to American spelling: an English-source dictionary gets the
#     step without being asked, so British spellings translate as the
#     American ones do;
#   - word reordering: a dictionary built with --reorder-model (the
#     writer-made marker model, which moves a word starting with '#' in
#     front of the words before it) hands the decoder "#c a b d" for
#     "a b #c d".
#   run_dict_builder_steps_test.sh <java> <jar> <library dir> <build_dictionary> <testdata dir>
#                                  <write_reordering_seeds>
set -euo pipefail
source "$(dirname "$0")/jvm_test_lib.sh"
java="$1" jar="$2" libdir="$3" builder="$4" data="$5" seed_writer="$6"
work="$(mktemp -d /tmp/dict_builder_steps_jni_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{de_en,de_en_split,en_es,en_es_lc,order,order_marker,cache,seeds}
fail=0

# build <source> <target> <dictionary dir under $work> <builder options...>
build() {
  "$builder" --source="$1" --target="$2" --output-dir="$work/$3" "${@:4}" 2>> "$work/stderr"
}

# Decompounding: "Großhaus" and "Hundehaus" are no words of the table;
# with the compound model they are read as groß + haus (both from the
# table) and hund (from the list) + e + haus (the linking morpheme dropped).
printf '# compound parts\nhund\n' > "$work/parts.txt"
german=(--phrases="$data/de_en_table.tsv" --target-text="$data/de_en_text.txt")
build de en de_en "${german[@]}"
build de en de_en_split "${german[@]}" --compound-words="$work/parts.txt"
check_translation de en "$work/de_en" \
"das Großhaus ist groß
das Hundehaus ist groß" \
"the großhaus is big
the hundehaus is big"
check_translation de en "$work/de_en_split" \
"das Großhaus ist groß
das Hundehaus ist groß
das Haus ist groß" \
"the big house is big
the hund house is big
the house is big"

# British to American spelling: the table knows only "color" and "center".
{ cat "$data/en_es_table.tsv"; printf 'color\tcolor\t0.9\ncenter\tcentro\t0.9\n'; } \
  > "$work/en_es_table.tsv"
english=(--phrases="$work/en_es_table.tsv" --arpa="$data/es.arpa" --lm-order=2)
build en es en_es "${english[@]}"
build en es en_es_lc "${english[@]}" --todo=upp:lc
check_translation en es "$work/en_es" \
"the color
the colour
the Centre" \
"el color
el color
el centro"
check_translation en es "$work/en_es_lc" \
"the colour" \
"el colour"

# Word reordering: "a b d" is one phrase of the table, which the decoder
# can use only when the three words follow each other in its input (a
# table line cannot begin with '#', which starts a comment).
printf 'a b\tkept\t0.9\na b d\tmoved\t0.9\n' > "$work/order_table.tsv"
printf 'kept\nmoved\n' > "$work/order_text.txt"
"$seed_writer" "$work/seeds"
order=(--phrases="$work/order_table.tsv" --target-text="$work/order_text.txt")
build de en order "${order[@]}"
build de en order_marker "${order[@]}" --reorder-model="$work/seeds/marker"
check_translation de en "$work/order" \
"a b #c d
#c a b d" \
"kept #c d
#c moved"
check_translation de en "$work/order_marker" \
"a b #c d
#c a b d" \
"#c moved
#c moved"

finish_jvm_test 0 "dictionary builder steps JNI test"

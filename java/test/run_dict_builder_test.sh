#!/usr/bin/env bash
# Dictionaries built by the dictionary builder's command line from the
# checked-in tables, translated through the command-line translator in a
# real Java VM with the JNI library's own engines: German to English from a
# ten-line phrase table and a few lines of English text, English to Spanish
# from the demo's sixteen words and an ARPA file, phrase-based and with the
# trained neural model, with and without rule files.
#   run_dict_builder_test.sh <java> <jar> <library dir> <build_dictionary> <testdata dir> <model dir>
#                            <write_rule_files>
set -euo pipefail
source "$(dirname "$0")/jvm_test_lib.sh"
java="$1" jar="$2" libdir="$3" builder="$4" data="$5" model="$6" rule_writer="$7"
work="$(mktemp -d /tmp/dict_builder_jni_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{de_en,en_es,en_es_nmt,cache,rules}

"$builder" --source=de --target=en --phrases="$data/de_en_table.tsv" \
  --target-text="$data/de_en_text.txt" --output-dir="$work/de_en" 2>> "$work/stderr"
"$builder" --source=en --target=es --phrases="$data/en_es_table.tsv" --arpa="$data/es.arpa" \
  --lm-order=2 --output-dir="$work/en_es" 2>> "$work/stderr"
"$builder" --source=en --target=es --phrases="$data/en_es_table.tsv" --arpa="$data/es.arpa" \
  --nmt-model="$model" --output-dir="$work/en_es_nmt" 2>> "$work/stderr"

fail=0

# German to English: the likelier of two targets wins (Haus: house, not
# home), two-word source phrases come out as their phrase translations
# (guten Tag: hello, not good day; der Hund: the dog), the table's source
# phrases were preprocessed as the sentences are (E-Mail), unknown words pass.
check_translation de en "$work/de_en" \
"das Haus ist groß
Guten Tag, das Haus ist groß.
der Hund ist groß
das E-Mail ist groß
das Auto ist groß" \
"the house is big
Hello, the house is big.
the dog is big
the email is big
the auto is big"

# English to Spanish, phrase-based: the language model puts the adjective
# behind the noun.
check_translation en es "$work/en_es" \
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

# English to Spanish with the neural model: sentences outside the table go
# the neural road (a short sentence without final punctuation is given a
# period, so its translation ends in one), and the diagnostic query answers
# as a neural state.
check_translation en es "$work/en_es_nmt" \
"we want nineteen houses
the car is big
hcgwvnoujaesif" \
"queremos diecinueve casas.
el coche es grande.
20171219-0730_N"

# The same neural dictionary with the three rule files: one-word sentences
# and sentences containing "reads" go to the phrase-based road, "coche"
# attended by "car" is post-edited but "grande" is not attended by "big"
# strongly enough for its rule, and "good morning" has a fixed answer. The
# translator reads and writes UTF-8 also where the locale says ASCII.
"$rule_writer" "$work/rules"
LC_ALL=C LANG=C check_translation en es "$work/en_es_nmt" \
"the car is big
book
the man reads a book
good morning
i have nine cats" \
"el automóvil es grande.
libro
el hombre lee un libro
buenos días
tengo nueve gatos." \
  --fallback-pbmt "$work/rules/fallback.pb" --nmt-rr "$work/rules/nmt_rr.pb" \
  --stt-rr "$work/rules/stt_rr.pb"

# A rules file the neural dictionary cannot use is named with the reason,
# beside good ones, and every input line still gives one (empty) line.
printf 'junk junk junk' > "$work/rules/junk.pb"
for option in --nmt-rr --fallback-pbmt; do
  status=0
  printf 'one\ntwo\n' | "$java" -Djava.library.path="$libdir" -jar "$jar" --source en \
    --target es --dict-dir "$work/en_es_nmt" --cache-dir "$work/cache" \
    --stt-rr "$work/rules/stt_rr.pb" "$option" "$work/rules/junk.pb" \
    > "$work/out" 2> "$work/err" || status=$?
  cat "$work/err" >> "$work/stderr"
  if [[ "$status" -ne 3 ]] || [[ "$(wc -l < "$work/out")" -ne 2 || -n "$(tr -d '\n' < "$work/out")" ]] \
      || ! grep -qF "the rules file $work/rules/junk.pb ($option) does not hold valid rules" \
        "$work/err" || grep -q "stt_rr.pb" "$work/err"; then
    echo "FAIL bad $option: status $status"; cat "$work/err"; fail=1
  fi
done

finish_jvm_test 0 "dictionary builder JNI test"

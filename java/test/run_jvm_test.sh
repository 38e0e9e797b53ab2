#!/usr/bin/env bash
# Runs TranslateJniTest in a real Java VM against the built library and
# checks the library's ERROR lines per case.
#   run_jvm_test.sh <java> <classpath> <library dir> <write_test_dictionary>
set -euo pipefail
source "$(dirname "$0")/jvm_test_lib.sh"
java="$1" classpath="$2" libdir="$3" writer="$4"
work="$(mktemp -d /tmp/translate_jni_jvm_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work"/{empty,valid,invalid,emptyfile,direct,cache}
"$writer" "$work/valid" es en
"$writer" "$work/invalid" es en
"$writer" "$work/emptyfile" es en
"$writer" "$work/direct" es de
: > "$work/emptyfile/merged_dict_en_es_25_update.bin"
printf 'garbage that is no container, but is long enough to be read as one.' \
  > "$work/invalid/merged_dict_en_es_25_update.bin"

status=0
"$java" -Djava.library.path="$libdir" -cp "$classpath" \
  com.harbec.corvesta.ml.lingvane.translate.internal.TranslateJniTest "$work" \
  2> "$work/stderr" || status=$?

fail=0
# Number of failed loads expected per case; each logs twelve ERROR lines
# from translate_api, the first of them "Error loading dictionary: <code>".
declare -A expected=([factories]=0 [missing]=1 [null-required]=0 [null-optional]=1
  [empty-file]=1 [invalid]=1 [valid]=2 [pivot-missing]=1 [pivot-found]=1 [handle-zero]=0)
for name in "${!expected[@]}"; do
  section="$(awk -v c="### case $name" '$0 == c {on=1; next} /^### case / {on=0} on' "$work/stderr")"
  lines="$(grep -c 'translate_api.cc:[0-9]*\] ' <<< "$section" || true)"
  headers="$(grep -c '\] Error loading dictionary: [0-9]' <<< "$section" || true)"
  want=${expected[$name]}
  if [[ "$lines" != "$((12 * want))" || "$headers" != "$want" ]]; then
    echo "FAIL case $name: $lines translate_api lines, $headers load errors; want $want loads"
    fail=1
  fi
done
finish_jvm_test "$status" "JVM test"

#!/usr/bin/env bash
# Runs JniExceptionGuardTest in a real Java VM whose operator new fails from
# 64 MiB on (the large_new_throws library put first with LD_PRELOAD): a
# dictionary whose OCR index (about 240 MB for a word of 60,000 letters)
# cannot be allocated must fail its load with code 2, a 70 MB text must come
# back unchanged, and the VM must not abort.
#   run_jni_exception_test.sh <java> <classpath> <library dir>
#       <write_long_word_dictionary> <large_new_throws library>
set -euo pipefail
source "$(dirname "$0")/jvm_test_lib.sh"
java="$1" classpath="$2" libdir="$3" writer="$4" thrower="$5"
work="$(mktemp -d /tmp/translate_jni_exception_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{phrase,index,long,cache}
# The plain dictionary is the same writer's with a short extra word.
"$writer" "$work/phrase" 5
"$writer" "$work/index" 60000
"$writer" "$work/long" 100000

# A sanitizer runtime, when the environment preloads one, comes after the
# failing operator new and must not insist on being first.
preload="$thrower${LD_PRELOAD:+ $LD_PRELOAD}"
status=0
LD_PRELOAD="$preload" LV_THROW_NEW_FROM_BYTES=$((64 << 20)) \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$java" -Xmx1g -Djava.library.path="$libdir" -cp "$classpath" \
  com.harbec.corvesta.ml.lingvane.translate.internal.JniExceptionGuardTest \
  "$work/phrase" "$work/index" "$work/long" "$work/cache" $((70 << 20)) \
  2> "$work/stderr" || status=$?

fail=0
if grep -q 'terminate called' "$work/stderr"; then echo "FAIL an exception ended the VM"; fail=1; fi
if ! grep -q 'Dictionary load stopped by std::bad_alloc' "$work/stderr"; then
  echo "FAIL no ERROR line for the failed load"; fail=1
fi
if ! grep -q 'Translation stopped by std::bad_alloc' "$work/stderr"; then
  echo "FAIL no ERROR line for the failed translation"; fail=1
fi
finish_jvm_test "$status" "JNI exception guard test"

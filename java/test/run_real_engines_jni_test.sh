#!/usr/bin/env bash
# Runs RealEnginesJniTest in a real Java VM: the JNI natives with the
# library's own engines over writer-made dictionaries (translation through
# English, the OCR cache, load failure codes, concurrent use).
#   run_real_engines_jni_test.sh <java> <classpath> <library dir>
#       <write_demo_dictionaries> <model dir> [case...]
set -euo pipefail
java="$1" classpath="$2" libdir="$3" writer="$4" model="$5"
shift 5
work="$(mktemp -d /tmp/translate_real_engines_jni_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{phrase,neural,esen,ende,revised}
"$writer" "$work/phrase" "$work/neural" "$model" "$work/esen" "$work/ende" "$work/revised"

status=0
"$java" -Djava.library.path="$libdir" -cp "$classpath" \
  com.harbec.corvesta.ml.lingvane.translate.internal.RealEnginesJniTest "$work" "$@" \
  2> "$work/stderr" || status=$?

fail=0
if grep -q 'ERROR: AddressSanitizer\|runtime error:\|WARNING: ThreadSanitizer' "$work/stderr"; then
  echo "FAIL sanitizer report"; fail=1
fi
if [[ $status -ne 0 || $fail -ne 0 ]]; then
  echo "--- stderr of the VM ---"; cat "$work/stderr"
  exit 1
fi
echo "real engines JNI test passed"

#!/usr/bin/env bash
# Runs RealEnginesJniTest in a real Java VM: the JNI natives with the
# library's own engines over writer-made dictionaries (translation through
# English, the OCR cache, load failure codes, concurrent use).
#   run_real_engines_jni_test.sh <java> <classpath> <library dir>
#       <write_demo_dictionaries> <model dir> [case...]
# Cases: pivot, ocr-cache, codes, concurrency (default: all).
#
# ThreadSanitizer, by hand: build translate_jni and the jars in a separate
# tree configured with -fsanitize=thread (C, C++ and linker flags), write
# the dictionaries with its writer, then run the test class directly with
#   LD_PRELOAD=$(g++ -print-file-name=libtsan.so)
#   TSAN_OPTIONS="suppressions=<file with race:libjvm.so>"
#   java -Xmx512m -XX:+UseSerialGC -XX:ReservedCodeCacheSize=64m ...
#        RealEnginesJniTest <dir> concurrency
# (the smaller heap and code cache keep the VM's reservations within what
# the sanitizer can shadow; the VM's own races are not ours to judge, but
# its locks must stay visible, so do not ignore calls from libjvm). Abseil
# is not instrumented: reports inside absl::Mutex's deadlock graph are not
# races of this library.
set -euo pipefail
source "$(dirname "$0")/jvm_test_lib.sh"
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
finish_jvm_test "$status" "real engines JNI test"

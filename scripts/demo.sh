#!/usr/bin/env bash
# Main job: installs what is missing, builds the optimised library
# (build/release) with its jar, and runs the Java command-line translator
# through the real JNI entry points.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS"

JAVA="$(sed -n 's/^Java_JAVA_EXECUTABLE:FILEPATH=//p' build/release/CMakeCache.txt)"
JAR=build/release/java/lingvane-translate.jar
LIBDIR=build/release/translate/native
WRITER=build/release/translating/native_app/dictionary/testing/write_test_dictionary
work="$(mktemp -d /tmp/lingvane_demo.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/dict" "$work/cache"

translate() {
  # The library logs to standard error; the program prints results or the
  # coded error on standard output.
  printf '%s\n' "$@" | "$JAVA" -Djava.library.path="$LIBDIR" -jar "$JAR" \
    --source es --target en --dict-dir "$DICT" --cache-dir "$work/cache" || true
}

echo
echo "== 1. es->en from a directory without dictionaries"
DICT="$work/empty" translate "hola mundo"

echo
echo "== 2. es->en from a small dictionary written by our container writer"
"$WRITER" "$work/dict" es en
ls -l "$work/dict" | tail -n +2
DICT="$work/dict" translate "hola mundo"

cat <<'TEXT'

What the translation road can do so far:
  - Java loads libtranslate_jni (exporting JNI_OnLoad and the three natives),
    builds a translator from its arguments, and gets load and translate
    failures as coded exceptions (1 missing file, 2 empty/invalid/unusable
    dictionary, 6/7 cache files, 5 nothing loaded).
  - Dictionary files are found by pair and version, read whole, checked
    against SHA-256 digests when given, and validated as containers
    (headers, checksums, segment table, dependencies).
  - Building the translation components from the segments (word lists,
    language models, decoders, preprocessing) is not built yet, so even a
    valid dictionary ends its load with code 2, and no text is translated.
TEXT

#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test under
# AddressSanitizer and UndefinedBehaviorSanitizer (build directory build/asan).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
JOBS="${JOBS:-$(nproc)}"
# Benchmarks are built and run in the optimised build (scripts/demo.sh builds
# them); the sanitizer build holds what the tests need.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLV_SANITIZE=ON \
  -DLV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/asan -j "$JOBS"
cd build/asan
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --output-on-failure -j "$JOBS" "$@"

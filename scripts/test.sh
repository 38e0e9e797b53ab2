#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test under
# AddressSanitizer and UndefinedBehaviorSanitizer (build directory build/asan).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
JOBS="${JOBS:-$(nproc)}"
# Benchmarks run in the optimised build, which builds each one when asked
# (every scripts/bench_*.sh builds its own); here their sources are only
# compiled, so that one that stops compiling fails this run.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLV_SANITIZE=ON \
  -DLV_BUILD_BENCHMARKS=ON -DLV_COMPILE_BENCHMARKS_ONLY=ON >/dev/null
cmake --build build/asan -j "$JOBS"
cd build/asan
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --output-on-failure -j "$JOBS" "$@"

#!/usr/bin/env bash
# Coverage-guided fuzzing of every fuzz target: builds build/fuzz with clang
# (-DLV_FUZZ=ON: the whole tree with -fsanitize=fuzzer-no-link, ASan and
# UBSan), writes the writer-made seed corpora through CTest, then runs each
# target for SECONDS (default 60) from its seeds and prints per target the
# runs, the coverage (edges), the bytes its run wrote to its log and the
# result. Exits non-zero when a target
# crashes, leaks or breaks a sanitizer rule; the input that did it is kept
# in build/fuzz/artifacts/.
#
#   bash scripts/fuzz.sh [SECONDS]
# Environment: FUZZ_PARALLEL (targets run at once, default 1), FUZZ_TARGETS
# (space-separated subset), JOBS (build jobs, default 3), FUZZ_NICE (nice
# level of the runs, default 10), FUZZ_BUILD_DIR (default build/fuzz). The
# corpus each run grows is kept in <build dir>/corpus for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-60}"
PARALLEL="${FUZZ_PARALLEL:-1}"
JOBS="${JOBS:-3}"
NICE="${FUZZ_NICE:-10}"
BUILD="${FUZZ_BUILD_DIR:-build/fuzz}"

# libFuzzer ships with clang's runtime libraries.
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$probe_dir/probe.cc"
if ! clang++ -fsanitize=fuzzer "$probe_dir/probe.cc" -o "$probe_dir/probe" 2>/dev/null; then
  apt-get install -y clang libclang-rt-14-dev >/dev/null
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLV_FUZZ=ON -DLV_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null

mapfile -t lines < "$BUILD/fuzz_targets.txt"
declare -A program seeds max_len
names=()
build_targets=()
for line in "${lines[@]}"; do
  read -r name path dir writer len <<<"$line"
  if [[ -n "${FUZZ_TARGETS:-}" && " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  names+=("$name")
  build_targets+=("$name" "$writer")
  program[$name]="$path"
  seeds[$name]="$dir"
  max_len[$name]="${len:-}"
done
if ((${#names[@]} == 0)); then
  echo "no fuzz targets selected" >&2
  exit 1
fi

# The targets, their seed writers and the CTest replay of the seeds.
mapfile -t build_targets < <(printf '%s\n' "${build_targets[@]}" | sort -u)
cmake --build "$BUILD" -j "$JOBS" --target "${build_targets[@]}" >/dev/null
regex="^($(IFS='|'; echo "${names[*]}"))\$"
(cd "$BUILD" && ctest -R "$regex" --output-on-failure -j "$JOBS" >/dev/null) || {
  echo "a fuzz target fails on its own seeds: (cd $BUILD && ctest -L fuzz --output-on-failure)" >&2
  exit 1
}

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$BUILD/corpus" "$BUILD/artifacts" "$BUILD/logs"

run_target() {
  local name="$1" corpus="$BUILD/corpus/$1" log="$BUILD/logs/$1.log"
  mkdir -p "$corpus"
  local status=0 bound=()
  if [[ -n "${max_len[$name]}" ]]; then bound=(-max_len="${max_len[$name]}"); fi
  nice -n "$NICE" "${program[$name]}" "${bound[@]}" -max_total_time="$SECONDS_PER_TARGET" \
    -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$name-" \
    "$corpus" "${seeds[$name]}" >"$log" 2>&1 || status=$?
  echo "$status" > "$BUILD/logs/$name.status"
}

running=0
for name in "${names[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if ((running >= PARALLEL)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-30s %12s %10s %8s %10s  %s\n' target runs coverage corpus log_bytes result
for name in "${names[@]}"; do
  log="$BUILD/logs/$name.log"
  status="$(cat "$BUILD/logs/$name.status")"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -ao 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
  corp="$(grep -ao 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
  result=ok
  if [[ "$status" != 0 ]]; then
    result="CRASH (exit $status, see $log)"
    failed=1
  fi
  printf '%-30s %12s %10s %8s %10s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${corp:-?}" \
    "$(stat -c %s "$log")" "$result"
done
exit "$failed"

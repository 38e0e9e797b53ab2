#!/usr/bin/env bash
# Main job: installs what is missing, builds the optimised library
# (build/release) and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$JOBS"
echo "Built: the logging layer. The JNI entry points and translation are not built yet."

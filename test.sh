#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

BUILD=${QUELBO_BUILD_DIR:-build/test}
SANITIZE=${QUELBO_SANITIZE:-ON}
JOBS=${QUELBO_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DQUELBO_SANITIZE="$SANITIZE" -DQUELBO_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
ctest --output-on-failure -j "$JOBS"

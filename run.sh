#!/usr/bin/env bash
# Sets up the machine, builds the terminal and starts it, with the provider simulator on loopback.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh

BUILD=${QUELBO_BUILD_DIR:-build/run}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELBO_TESTS=OFF -DQUELBO_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
exec bash scripts/start.sh "$BUILD" "$@"

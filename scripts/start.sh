#!/usr/bin/env bash
# Starts the provider simulator (when built) and the terminal from a build folder.
set -euo pipefail
BUILD=$1; shift
BIN="$BUILD/bin"
export QUELBO_HOME=${QUELBO_HOME:-$PWD/$BUILD/home}

sim_pid=""
if [ -x "$BIN/quelbo-sim" ]; then
  "$BIN/quelbo-sim" --port "${QUELBO_SIM_PORT:-7709}" &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
fi
"$BIN/quelbo" "$@"

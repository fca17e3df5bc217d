#!/usr/bin/env bash
# The builds that ./test.sh does not make, checked for what breaks them, at a fraction of their cost:
#   scripts/build_checks.sh [TEST_BUILD_DIR]     (after ./test.sh built TEST_BUILD_DIR, default build/test)
# - the README's libFuzzer configuration (clang 16) configures: its compiler and libFuzzer's runtime
#   are there and link;
# - every source compiles on its own, under clang 16, without the unity batches that hide a file
#   using what only an earlier file of its batch includes (QUELBO_CHECK_SINCE=REV: only the sources
#   changed since REV and their header's includers);
# - the programs of the default configuration, which link the static libraries themselves, would
#   link: played over the test build's archives and objects (scripts/link_check.py).
# Needs clang 16 (scripts/setup.sh --clang). Prints where the time went; exits 1 when a check fails.
set -uo pipefail
cd "$(dirname "$0")/.."
TEST_BUILD=${1:-build/test}
CHECKS=${QUELBO_CHECKS_DIR:-build/checks}
JOBS=${QUELBO_JOBS:-$(nproc)}
now() { date +%s; }
rc=0
t0=$(now)

cmake -S . -B "$CHECKS/fuzz-config" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16 \
      -DQUELBO_SANITIZE=ON -DQUELBO_FUZZ=ON >/dev/null || { echo "checks: the libFuzzer configuration does not configure"; rc=1; }
t1=$(now)

# The default configuration under clang: its compile commands, one a source.
if cmake -S . -B "$CHECKS/clang" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
         -DCMAKE_C_COMPILER=clang-16 >/dev/null; then
  since=()
  if [ -n "${QUELBO_CHECK_SINCE:-}" ]; then since=(--changed-since "$QUELBO_CHECK_SINCE"); fi
  python3 scripts/compile_alone.py "$CHECKS/clang" --jobs "$JOBS" "${since[@]}" || rc=1
else
  echo "checks: the default configuration does not configure under clang"; rc=1
fi
t2=$(now)

# The test build's configuration with the programs linking the static libraries, configured only:
# its link lines, played over the test build's own archives and objects (the same unity batches).
cached() { grep -Po "^$1:[A-Z]+=\K.*" "$TEST_BUILD/CMakeCache.txt"; }
if cmake -S . -B "$CHECKS/static-links" -G Ninja -DQUELBO_SANITIZE="$(cached QUELBO_SANITIZE)" \
         -DQUELBO_BENCH="$(cached QUELBO_BENCH)" \
         -DQUELBO_UNITY=ON -DQUELBO_PCH=OFF -DQUELBO_SHARED_TESTS=OFF \
         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null; then
  python3 scripts/link_check.py "$CHECKS/static-links" --objects-from "$TEST_BUILD" --jobs "$JOBS" || rc=1
else
  echo "checks: the static-link configuration does not configure"; rc=1
fi
t3=$(now)

echo "checks: fuzz configuration $((t1 - t0)) s, sources alone $((t2 - t1)) s, static links $((t3 - t2)) s"
exit $rc

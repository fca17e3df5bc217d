#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test; prints where the time went.
set -euo pipefail
cd "$(dirname "$0")"
now() { date +%s; }
t0=$(now)
bash scripts/setup.sh
t1=$(now)

BUILD=${QUELBO_BUILD_DIR:-build/test}
SANITIZE=${QUELBO_SANITIZE:-ON}
JOBS=${QUELBO_JOBS:-$(nproc)}
# The cheapest fresh build that tests the same code: unity batches (the precompiled header no
# longer pays beside them), line tables only, which keep sanitizer reports at file:line, -O1,
# where the sanitizers' instrumented code costs a quarter less to compile than at -O2, and lld.
# The benchmarks never run here (bench/run builds them optimised): a machine of eight cores
# compiles them beside the rest to keep them building, a small one leaves out their tenth of
# the build.
BENCH=ON
if [ "$JOBS" -lt 4 ]; then BENCH=OFF; fi
# Without the compiler cache (CCACHE_DISABLE, as a fresh machine's measure runs) the test programs
# share one precompiled header; with it they do not, since the cache cannot keep their compiles then.
TEST_PCH=OFF
if [ -n "${CCACHE_DISABLE:-}" ]; then TEST_PCH=ON; fi
cmake -S . -B "$BUILD" -G Ninja -DQUELBO_SANITIZE="$SANITIZE" -DQUELBO_BENCH="$BENCH" -DQUELBO_UNITY=ON \
      -DQUELBO_PCH=OFF -DQUELBO_TEST_PCH="$TEST_PCH" -DQUELBO_SHARED_TESTS=ON -DQUELBO_LINKER=lld \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
# The README's run build links the program statically, in other link groups than the tests'
# shared library: its configuration is checked here too (a few seconds, nothing is built).
cmake -S . -B "$BUILD-run-config" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELBO_TESTS=OFF \
      -DQUELBO_BENCH=OFF >/dev/null
t2=$(now)
cmake --build "$BUILD" -j "$JOBS"
t3=$(now)
cd "$BUILD"
set +e
# The journeys (the longest tests, started first) spend most of their time waiting for the
# program they drive: on two cores their entries took about the same time each at three, four
# and five side by side, so a small machine runs twice as many tests as it has cores (at one
# more than its cores the journeys alone took 405 s, at twice its cores 297 s). On a larger one
# the journeys are the whole run's critical path anyway, and the other tests finish beside them.
TEST_JOBS=$JOBS
if [ "$JOBS" -lt 4 ]; then TEST_JOBS=$((JOBS * 2)); fi
ctest --output-on-failure -j "$TEST_JOBS" 2>&1 | tee ctest-last.log
rc=${PIPESTATUS[0]}
set -e
t4=$(now)

echo "time: setup $((t1 - t0)) s, configure $((t2 - t1)) s, build $((t3 - t2)) s," \
     "tests $((t4 - t3)) s, total $((t4 - t0)) s on $(nproc) cores"
# ctest's own summary, restated as the plain closing line.
if summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' ctest-last.log | tail -1); then
  failed=${summary%% *}
  total=${summary##* }
  echo "ctest: $((total - failed)) passed, ${failed} failed"
fi
exit "$rc"

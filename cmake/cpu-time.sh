#!/usr/bin/env bash
# Where a fresh build's CPU time goes, one line per compile and link.
#
# As the compiler and linker launcher of a build folder of its own (no compiler cache), it runs
# each command and appends "user seconds, system seconds, output file" to cpu-time.log in the build folder:
#   cmake -S . -B build/cpu ...(test.sh's flags)... \
#         -DCMAKE_CXX_COMPILER_LAUNCHER=$PWD/cmake/cpu-time.sh -DCMAKE_C_COMPILER_LAUNCHER=$PWD/cmake/cpu-time.sh \
#         -DCMAKE_CXX_LINKER_LAUNCHER=$PWD/cmake/cpu-time.sh
#   CCACHE_DISABLE=1 ninja -C build/cpu -j3
# With --report FOLDER it sums that log by part of the tree, and prints the costliest outputs.
set -euo pipefail

if [[ ${1-} == --report ]]; then
  log=${2:?usage: cpu-time.sh --report BUILD_FOLDER}/cpu-time.log
  awk '
    function part(out) {
      if (out ~ /\.(so|a)$/ || out ~ /(^|\/)bin\//) return "links"
      if (out ~ /(^|\/)tests\//) return "test sources"
      if (out ~ /(^|\/)bench\//) return "benchmarks"
      if (out ~ /(^|\/)fuzz\//) return "fuzz replays"
      if (out ~ /(^|\/)platform\//) return "layer (platform)"
      return "other library and program sources"
    }
    NF == 3 { t = $1 + $2; total += t; sum[part($3)] += t; n[part($3)]++; count++ }
    END {
      for (p in sum) printf "%9.1f s %5.1f%% %5d  %s\n", sum[p], 100 * sum[p] / total, n[p], p | "sort -rn"
      close("sort -rn")
      printf "%9.1f s        %5d  total\n", total, count
    }' "$log"
  echo "costliest:"
  awk 'NF == 3 { printf "%7.1f s  %s\n", $1 + $2, $3 }' "$log" | sort -rn | head -n 15
  exit 0
fi

out=unknown
args=("$@")
for ((k = 0; k < ${#args[@]} - 1; ++k)); do
  [[ ${args[k]} == -o ]] && out=${args[k + 1]}
done
exec /usr/bin/time -q -a -o "$PWD/cpu-time.log" -f "%U %S $out" "$@"

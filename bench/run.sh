#!/usr/bin/env bash
# Speed and scale of the real program against cat, wc, sort, sqlite3 and awk
# on the same generated registers. Builds Release into build-bench/, runs
# bench/program_run.py and writes bench/results.md.
#
#   bench/run.sh [--runs N] [--sizes 1000,10000,100000,1000000]
#
# BENCH_WORK names the folder for the generated registers (default: a new
# temporary folder, removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in cmake script sqlite3 awk sort wc /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 1; }
done
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target vorna generate_register >/dev/null
if [[ -n "${BENCH_WORK:-}" ]]; then
  work="$BENCH_WORK"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/vorna-bench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
/usr/bin/python3 bench/program_run.py --build build-bench --work "$work" \
  --results bench/results.md "$@"

#!/usr/bin/env bash
# Runs every fuzz target in DIR for SECONDS each, starting from its seed
# corpus in fuzz/corpus/<name>/ (new inputs go to a scratch copy, so the
# repository's corpus is not changed). Fails on any finding. The random
# seed is fixed (VORNA_FUZZ_SEED, default 1) so that a run can be repeated.
#
# A finding's input and log are kept in fuzz-findings/<name>/ of the source
# tree (VORNA_FUZZ_FINDINGS names another folder), and the folder is printed.
# Once the fault is fixed, the input goes to fuzz/regressions/<name>/, which
# ctest replays in every build.
set -euo pipefail
dir=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
findings=${VORNA_FUZZ_FINDINGS:-$here/../fuzz-findings}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for bin in "$dir"/*_fuzz; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin" _fuzz)
  mkdir -p "$work/$name"
  if [ -d "$here/corpus/$name" ]; then cp -r "$here/corpus/$name/." "$work/$name/"; fi
  echo "fuzz: $name for ${seconds}s"
  mkdir -p "$work/$name.artifacts"
  if ! "$bin" -seed="${VORNA_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$work/$name.artifacts/" -print_final_stats=1 "$work/$name" 2>"$work/$name.log"; then
    tail -50 "$work/$name.log"
    mkdir -p "$findings/$name"
    cp -r "$work/$name.artifacts/." "$findings/$name/"
    cp "$work/$name.log" "$findings/$name/"
    echo "fuzz: $name found a failure; its input and log are kept in $(cd "$findings/$name" && pwd):"
    ls -l "$findings/$name"
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$work/$name.log" | tail -2 || true
  fi
done
exit $status

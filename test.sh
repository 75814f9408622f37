#!/usr/bin/env bash
# Builds and runs every test twice: once in a normal build (build/) and once
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), after
# installing (as root) or naming (otherwise) the Debian packages they need.
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
. ./packages.sh
packages_ensure build run test
jobs=$(nproc)
run() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}
run build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run build-asan -DCMAKE_BUILD_TYPE=Debug -DVORNA_SANITIZE=ON -DVORNA_BENCH=OFF

#!/usr/bin/env bash
# Builds the program into build/ and starts it; any arguments (the register
# file name) are passed on to build/vorna.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target vorna >/dev/null
exec build/vorna "$@"

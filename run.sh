#!/usr/bin/env bash
# Builds the program into build/ of the source tree and starts it in the
# caller's working folder, from wherever this script is run, so that the
# register and the abbreviation file are made where the user is and never
# in the source tree. Any arguments (the register file name) are passed on.
set -euo pipefail
src=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$src/build" -j"$(nproc)" --target vorna >/dev/null
exec "$src/build/vorna" "$@"

#!/usr/bin/env bash
# Builds the program into build-release/ of the source tree and starts it in
# the caller's working folder, from wherever this script is run, so that the
# register and the abbreviation file are made where the user is and never
# in the source tree. Any arguments (the register file name) are passed on.
# Installs (as root) or names (otherwise) the Debian packages that building
# and running need first; the test tools are test.sh's.
set -euo pipefail
src=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
. "$src/packages.sh"
packages_ensure build run
cmake -S "$src" -B "$src/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$src/build-release" -j"$(nproc)" --target vorna >/dev/null
exec "$src/build-release/vorna" "$@"

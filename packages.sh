# The Debian packages that building, running and testing vorna need, kept in
# this one place and sourced by run.sh, test.sh and .ci/run:
#
#   . packages.sh
#   packages_ensure build run        # what run.sh needs
#   packages_ensure build run test   # what test.sh and CI need
#
# packages_ensure installs what is missing with apt-get when run as root
# (updating the package lists once), and otherwise prints the one
# `sudo apt-get install ...` line it needs and fails.

# The compiler, CMake and the libraries the program links.
VORNA_PACKAGES_BUILD=(
  build-essential cmake pkg-config
  libxml2-dev libcairo2-dev libpango1.0-dev libqrencode-dev libzint-dev
)
# What the installed program uses at run time beside its libraries: the
# font of the letters and payment slips it draws.
VORNA_PACKAGES_RUN=(fonts-dejavu-core)
# The unit, end-to-end, fuzz and package tests and the benchmarks.
VORNA_PACKAGES_TEST=(
  libgtest-dev libgmock-dev libbenchmark-dev  # unit tests, benchmarks
  python3 tmux bsdutils locales               # end-to-end tests (script, C.UTF-8)
  sqlite3                                     # the import's peer in tests and benchmarks
  clang-14 libclang-rt-14-dev                 # fuzz targets, ThreadSanitizer build
  dpkg-dev file lintian man-db                # the Debian package and its manual page
  zbar-tools poppler-utils libxml2-utils      # reading back QR codes, PDF and XML output
)

# packages_list GROUP... -> the packages of the groups (build, run, test),
# one a line; fails on an unknown group.
packages_list() {
  local group
  for group in "$@"; do
    case $group in
      build) printf '%s\n' "${VORNA_PACKAGES_BUILD[@]}" ;;
      run) printf '%s\n' "${VORNA_PACKAGES_RUN[@]}" ;;
      test) printf '%s\n' "${VORNA_PACKAGES_TEST[@]}" ;;
      *) echo "packages.sh: unknown group '$group'" >&2; return 2 ;;
    esac
  done
}

# packages_missing GROUP... -> the packages of the groups that dpkg does not
# list as installed, one a line, in the list's order.
packages_missing() {
  local all installed name
  all=$(packages_list "$@") || return
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' $all 2>/dev/null |
    awk '$2 == "installed" { sub(/:.*/, "", $1); print $1 }')
  for name in $all; do
    grep -qxF -- "$name" <<<"$installed" || echo "$name"
  done
}

# packages_unknown GROUP... -> the packages of the groups that apt's package
# lists do not know (a misspelt or vanished name), one a line. Works offline
# once the lists have been updated.
packages_unknown() {
  local all known name
  all=$(packages_list "$@") || return
  known=$(apt-cache show --no-all-versions $all 2>/dev/null | awk '/^Package:/ { print $2 }')
  for name in $all; do
    grep -qxF -- "$name" <<<"$known" || echo "$name"
  done
}

# packages_ensure GROUP... -> installs what the groups lack (as root), or
# prints the command that would and fails (as another user). Returns at once
# when nothing is missing, and on a system without dpkg.
packages_ensure() {
  if ! command -v dpkg-query >/dev/null; then
    echo "packages.sh: no dpkg-query here; install by hand: $(packages_list "$@" | tr '\n' ' ')" >&2
    return 0
  fi
  local missing
  missing=$(packages_missing "$@") || return
  [ -z "$missing" ] && return 0
  missing=$(tr '\n' ' ' <<<"$missing")
  missing=${missing% }
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing: $missing" >&2
    echo "Install them with this command, then run this one again:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    return 1
  fi
  echo "installing: $missing" >&2
  if [ -z "${VORNA_APT_UPDATED:-}" ]; then
    apt-get update -qq || return
    export VORNA_APT_UPDATED=1
  fi
  # shellcheck disable=SC2086 # one word per package
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}

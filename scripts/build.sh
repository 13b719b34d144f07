#!/bin/sh
# Configures and builds the project in ./build: a Release build in which a warning in our
# code is an error (the compiler is the one install-deps.sh installs). A new build directory
# gets Ninja where it is installed; an existing one keeps the generator it was made with.
#
#   scripts/build.sh [--target=NAME]... [-DOPTION=VALUE]...
#
# --target builds only the named targets (and what they need); without it, everything.
# The -D options go to CMake's configuration.
set -eu
cd "$(dirname "$0")/.."
targets=""
options=""
for argument in "$@"; do
  case "$argument" in
    --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --target=*) targets="$targets --target ${argument#--target=}" ;;
    -D*) options="$options $argument" ;;
    *) echo "usage: scripts/build.sh [--target=NAME]... [-DOPTION=VALUE]... (see --help)" >&2; exit 2 ;;
  esac
done
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT
generator=""
if [ ! -f build/CMakeCache.txt ] && command -v ninja > /dev/null; then
  generator="-GNinja"
fi
# The words of $options and $targets are split on purpose: none holds a blank.
# shellcheck disable=SC2086
if ! cmake -S . -B build $generator -DCMAKE_BUILD_TYPE=Release -DSETUP_WERROR=ON $options >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  echo "build.sh: configuring the build failed (cmake's output above)" >&2
  exit 1
fi
# shellcheck disable=SC2086
cmake --build build -j"$(nproc)" $targets

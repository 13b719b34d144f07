#!/bin/sh
# Configures and builds the project in ./build: a Release build in which a warning in our
# code is an error (the compiler is the one install-deps.sh installs). A new build directory
# gets Ninja where it is installed; an existing one keeps the generator it was made with.
set -eu
cd "$(dirname "$0")/.."
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT
generator=""
if [ ! -f build/CMakeCache.txt ] && command -v ninja > /dev/null; then
  generator="-GNinja"
fi
if ! cmake -S . -B build $generator -DCMAKE_BUILD_TYPE=Release -DSETUP_WERROR=ON "$@" >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  echo "build.sh: configuring the build failed (cmake's output above)" >&2
  exit 1
fi
cmake --build build -j"$(nproc)"

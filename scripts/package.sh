#!/bin/sh
# Builds the Debian package of the programs: a Release build in ./build-package (./build is
# left as it is), then CPack. Prints the package's path last.
#
#   scripts/package.sh
#
# Install it with: sudo apt-get install ./build-package/setup-engine_<version>_<arch>.deb
set -eu
cd "$(dirname "$0")/.."

case "${1:-}" in
  --help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  "") ;;
  *) echo "usage: scripts/package.sh (see --help)" >&2; exit 2 ;;
esac

./scripts/install-deps.sh --package
generator=""
if [ ! -f build-package/CMakeCache.txt ] && command -v ninja >/dev/null; then
  generator="-GNinja"
fi
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT
if ! cmake -S . -B build-package $generator -DCMAKE_BUILD_TYPE=Release -DSETUP_WERROR=ON \
    -DSETUP_BUILD_TESTS=OFF >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  echo "package.sh: configuring the build failed (cmake's output above)" >&2
  exit 1
fi
cmake --build build-package -j"$(nproc)"
rm -f build-package/setup-engine_*.deb
(cd build-package && cpack -G DEB >"$configure_log" 2>&1) || {
  cat "$configure_log" >&2
  echo "package.sh: CPack failed (its output above)" >&2
  exit 1
}
ls "$PWD"/build-package/setup-engine_*.deb

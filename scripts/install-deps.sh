#!/bin/sh
# Installs the Debian packages the build, the tests and the demo need, when missing;
# with --package also what building and checking the Debian package needs
# (scripts/package.sh: dpkg-shlibdeps of dpkg-dev, file, lintian).
set -eu
packages="cmake g++ make ninja-build mold pkg-config qt6-base-dev libmspack-dev mscompress libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev liblnk-utils libarchive-dev dosfstools mtools xorriso xvfb"
# The completion test runs the package's bash completion with bash-completion's helpers.
packages="$packages bash-completion"
if [ "${1:-}" = "--package" ]; then
  packages="$packages dpkg-dev file lintian"
fi
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi

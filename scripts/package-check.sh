#!/bin/sh
# The Debian package's round trip, as a user meets it: builds it (scripts/package.sh),
# checks it with lintian (no error), installs it with apt-get, runs the demo installation
# unattended with the installed programs from a directory outside the clone (neither
# build directory on PATH nor reachable: both are moved aside for the run), then removes
# the package and checks that nothing of it is left in /usr.
#
#   scripts/package-check.sh
#
# Run as root (or with sudo) on a machine where the package is not installed: CI does.
set -eu
cd "$(dirname "$0")/.."

case "${1:-}" in
  --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  "") ;;
  *) echo "usage: scripts/package-check.sh (see --help)" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if dpkg-query -W -f='${Status}' setup-engine 2>/dev/null | grep -q "install ok installed"; then
  echo "package-check.sh: setup-engine is installed already; remove it first" >&2
  exit 1
fi
clone=$PWD
work=$(mktemp -d)
hidden=""
restore() {
  for directory in $hidden; do mv "$clone/$directory.hidden" "$clone/$directory"; done
  hidden=""
}
on_exit() {
  status=$?
  restore
  rm -rf "$work"
  [ "$status" -eq 0 ] || echo "package-check.sh: failed" >&2
}
trap on_exit EXIT
trap 'exit 1' HUP INT TERM
# apt's download user reads the package from here.
chmod 755 "$work"
fail() { echo "package-check.sh: $*" >&2; exit 1; }

echo "== building the package (scripts/package.sh)"
./scripts/package.sh >"$work/package.log" 2>&1 || { tail -30 "$work/package.log"; fail "the package was not built"; }
package=$(tail -n 1 "$work/package.log")
cp "$package" "$work/"
package=$work/$(basename "$package")
echo "   $(basename "$package")"

echo "== lintian"
lintian --fail-on error "$package" || fail "lintian reports errors"

# The demo's media are made with the tools of the package's build, before it is hidden.
examples/demo/make-media.sh "$work/media" build-package >/dev/null
cp examples/demo/windows.reg examples/demo/answers.ini "$work/"

# What of the package's paths /usr already has (the shared directories): only these may
# be there after the removal.
dpkg-deb -c "$package" | awk '{ print $6 }' | sed -e 's|^\.||' -e 's|/$||' | grep . >"$work/paths"
while read -r path; do [ ! -e "$path" ] || echo "$path"; done <"$work/paths" >"$work/before"

echo "== apt-get install $(basename "$package")"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "$package" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "the package did not install"; }

for directory in build build-package; do
  if [ -d "$directory" ]; then
    mv "$directory" "$directory.hidden"
    hidden="$hidden $directory"
  fi
done
echo "== the demo installation with the installed programs, in $work"
(
  cd "$work"
  PATH=/usr/local/bin:/usr/bin:/bin
  unset DISPLAY WAYLAND_DISPLAY
  for program in setup-engine setup-machine bunch screenshots; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
    "$program" --version
    [ -f "/usr/share/man/man1/$program.1.gz" ] || fail "the manual page of $program is missing"
    [ -f "/usr/share/bash-completion/completions/$program" ] || fail "the completion of $program is missing"
  done
  setup-machine machine init >/dev/null
  setup-machine machine import-registry windows.reg >/dev/null
  setup-engine --machine=machine --media=media/previous --ui=headless
  setup-engine --machine=machine --media=media/disk1 --drive=A:media/disk2 --ui=headless --answers=answers.ini
  version=$(setup-machine machine export-registry - 'HKEY_LOCAL_MACHINE\Software\Tavrin\Mavrex\Client' |
    tr -d '\r' | sed -n 's/^"Version"="\(.*\)"$/\1/p')
  [ "$version" = "2.0" ] || fail "the demo client's registry says version \"$version\", not 2.0"
  bunch list media/disk1/*.bch >/dev/null
  echo "   the demo installed Morvane Demo Client 2.0"
)
restore

echo "== apt-get remove setup-engine"
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -q setup-engine >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "the package was not removed"; }
while read -r path; do [ ! -e "$path" ] || echo "$path"; done <"$work/paths" >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/left"; then
  sed -n 's/^> /   left: /p' "$work/left"
  fail "the removed package left files in /usr"
fi
echo "package-check.sh: the package builds, installs, runs the demo and leaves nothing behind"

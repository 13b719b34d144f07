#!/bin/sh
# The demo installation: builds the engine, makes the media of examples/demo and installs
# Morvane Demo Client 2.0 into ./machine over its version 1.0, in a window when a display
# is there and unattended from examples/demo/answers.ini otherwise; then shows what the
# installation changed.
#
#   scripts/demo.sh [--headless]     --headless: unattended even when a display is there
#
# ./machine is made anew each time (a directory of that name that is no machine is left
# alone and the demo stops).
set -eu
cd "$(dirname "$0")/.."

ui=auto
case "${1:-}" in
  --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  --headless) ui=headless ;;
  "") ;;
  *) echo "usage: scripts/demo.sh [--headless] (see --help)" >&2; exit 2 ;;
esac

./scripts/install-deps.sh
# Only what the demo runs: the engine, setup-machine and the tools that make its media.
./scripts/build.sh --target=setup-engine --target=setup-machine --target=bunch-tool --target=demo-media
build=$PWD/build
engine=$build/app/setup-engine
setup_machine=$build/tools/setup-machine/setup-machine
media=$build/examples/demo
machine=./machine
examples/demo/make-media.sh "$media" "$build"

if [ -e "$machine" ]; then
  if [ ! -d "$machine/dosdevices" ] || [ ! -d "$machine/drive_c" ]; then
    echo "demo.sh: $machine exists and is no machine directory; move it away first" >&2
    exit 1
  fi
  rm -rf "$machine"
fi

# The machine before the demo: Windows 95 with TCP/IP, and version 1.0 of the client.
"$setup_machine" "$machine" init >/dev/null
"$setup_machine" "$machine" import-registry examples/demo/windows.reg >/dev/null
"$engine" --machine="$machine" --media="$media/previous" --ui=headless
before=$(mktemp -d)
holder=""
trap 'rm -rf "$before"; [ -z "$holder" ] || kill "$holder" 2>/dev/null || true' EXIT
(cd "$machine/drive_c" && find . -type f -exec md5sum {} + | sort -k2) >"$before/files"
cp "$machine/drive_c/windows/WIN.INI" "$before/WIN.INI"
cp "$machine/drive_c/windows/SYSTEM.INI" "$before/SYSTEM.INI"

# The network monitor of version 1.0 is running and holds its network library open, so
# the new library has to wait for the restart.
sleep 3600 3<"$machine/drive_c/MORVANE/mvxnet.dll" &
holder=$!

if [ "$ui" = auto ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then ui=headless; fi
status=0
if [ "$ui" = auto ]; then
  echo "Installing Morvane Demo Client 2.0 in the window; disk 2 is in drive A:."
  "$engine" --machine="$machine" --media="$media/disk1" --drive=A:"$media/disk2" --ui=gui || status=$?
  # 2: the display could not be reached after all.
  if [ "$status" -eq 2 ]; then ui=headless; fi
fi
if [ "$ui" = headless ]; then
  echo "Installing Morvane Demo Client 2.0 unattended, with the answers of examples/demo/answers.ini."
  status=0
  "$engine" --machine="$machine" --media="$media/disk1" --drive=A:"$media/disk2" --ui=headless \
    --answers=examples/demo/answers.ini || status=$?
fi
kill "$holder" 2>/dev/null || true
holder=""

windows_path() { sed -e 's|^\./|C:\\|' -e 's|/|\\|g'; }
echo
echo "== What the demo did (exit code $status) =="
echo
echo "Files added or changed on C: (C: is $machine/drive_c):"
(cd "$machine/drive_c" && find . -type f -exec md5sum {} + | sort -k2) | diff "$before/files" - |
  sed -n 's/^> [0-9a-f]*  //p' | while read -r file; do
    printf '  %-52s %6s bytes\n' "$(printf '%s' "$file" | windows_path)" "$(wc -c <"$machine/drive_c/$file")"
  done
echo
echo "Lines of WIN.INI and SYSTEM.INI that changed (- before, + after):"
for ini in WIN.INI SYSTEM.INI; do
  diff "$before/$ini" "$machine/drive_c/windows/$ini" | sed -n "s/^\([<>]\) /\1 /p" |
    sed -e "s/^</  $ini -/" -e "s/^>/  $ini +/" | tr -d '\r'
done
echo
echo "The product's registry key:"
"$setup_machine" "$machine" export-registry - 'HKEY_LOCAL_MACHINE\Software\Tavrin\Mavrex' | tr -d '\r' |
  sed -e '/^REGEDIT4$/d' -e '/^$/d' -e 's/^/  /'
echo "The network client as Windows knows it:"
"$setup_machine" "$machine" export-registry - 'HKEY_LOCAL_MACHINE\Enum\Network\MAVREX\0000' | tr -d '\r' |
  sed -e '/^REGEDIT4$/d' -e '/^$/d' -e 's/^/  /'
echo
echo "Shortcuts:"
(cd "$machine/drive_c" && find . -name '*.lnk' | LC_ALL=C sort) | while read -r link; do
  target=""
  if command -v lnkinfo >/dev/null; then
    target=$(lnkinfo "$machine/drive_c/$link" 2>/dev/null | sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' | head -n 1)
  fi
  printf '  %s -> %s\n' "$(printf '%s' "$link" | windows_path)" "${target:-?}"
done
echo
pending=$("$setup_machine" "$machine" pending)
if [ -n "$pending" ]; then
  echo "Renames waiting for the restart (setup-machine $machine restart carries them out):"
  printf '%s\n' "$pending" | sed 's/^/  /'
elif [ -f "$machine/drive_c/windows/WININIT.BAK" ]; then
  echo "The restart replaced the library that was in use (C:\\WINDOWS\\WININIT.BAK holds the rename):"
  tr -d '\r' <"$machine/drive_c/windows/WININIT.BAK" | sed 's/^/  /'
fi
echo
echo "The log of the setup: C:\\WINDOWS\\mvxsetup.log ($machine/drive_c/windows/mvxsetup.log)"
echo "The programs: $engine, $setup_machine and $build/tools/bunch/bunch."
exit "$status"

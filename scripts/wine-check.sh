#!/bin/sh
# Checks that a machine the engine made is a working Wine prefix: installs Wine (Debian's
# wine64) when it is missing, runs the demo installation unattended into ./machine, writes
# its registry as Wine's files (setup-machine wine-sync) and asks Wine's reg tool for the
# demo's keys; the demo's program runs under Wine; a key Wine adds comes back with
# wine-import; a script run with --exe-runner=wine starts Wine's reg.exe, which sees the
# script's key and writes one the script then reads; a file the engine names in code page
# 1252 (C:\café.txt) is found by a program under Wine; Wine's regedit export imports; a
# Windows program of a confined run writes its machine but nothing through Wine's Z: drive;
# last, the registry tests that need Wine run.
#
#   scripts/wine-check.sh
#
# Run as root (or with sudo) on a fresh Debian machine; Wine runs without a display.
set -eu
cd "$(dirname "$0")/.."

case "${1:-}" in
  --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  "") ;;
  *) echo "usage: scripts/wine-check.sh (see --help)" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
  echo "== installing Wine"
  $sudo apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends wine wine64 >/dev/null
fi
wine --version 2>/dev/null

echo "== the demo installation (scripts/demo.sh --headless)"
./scripts/demo.sh --headless >/tmp/wine-check-demo.log 2>&1 || {
  tail -20 /tmp/wine-check-demo.log
  echo "wine-check.sh: the demo installation failed (log: /tmp/wine-check-demo.log)" >&2
  exit 1
}
build=$PWD/build
setup_machine=$build/tools/setup-machine/setup-machine
engine=$build/app/setup-engine
machine=$PWD/machine
export WINEPREFIX="$machine" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY

failures=0
expect() {  # expect WHAT TEXT PATTERN: TEXT holds a line matching PATTERN
  if printf '%s\n' "$2" | grep -q -- "$3"; then
    echo "   ok: $1"
  else
    echo "   FAILED: $1 (no line matching $3)"
    failures=$((failures + 1))
  fi
}

echo "== setup-machine machine wine-sync"
"$setup_machine" "$machine" wine-sync

for key in 'HKLM\Software\Tavrin\Mavrex\Client' 'HKLM\Software\Tavrin\Mavrex\MVXIP' 'HKLM\Enum\Network\MAVREX\0000'; do
  printf "== WINEPREFIX=./machine wine reg query '%s'\n" "$key"
  found=$(wine reg query "$key" 2>/dev/null | tr -d '\r') || found=""
  printf '%s\n' "$found" | sed -e '/^$/d' -e 's/^/   /'
  case "$key" in
    *Client) expect "InstallDir" "$found" 'InstallDir *REG_SZ *C:\\MORVANE$'
             expect "Version" "$found" 'Version *REG_SZ *2.0$' ;;
    *MVXIP) expect "MapServerAddress" "$found" 'MapServerAddress *REG_BINARY *C0A801FF$' ;;
    *0000) expect "Driver" "$found" 'Driver *REG_SZ *NetClient\\0001$' ;;
  esac
done
wineserver -w

echo "== a key added under Wine comes back with wine-import"
wine reg add 'HKLM\Software\Tavrin\Mavrex\Client' /v AddedUnderWine /d yes /f >/dev/null 2>&1
wineserver -w
"$setup_machine" "$machine" wine-import
exported=$("$setup_machine" "$machine" export-registry - 'HKEY_LOCAL_MACHINE\Software\Tavrin\Mavrex\Client' | tr -d '\r')
expect "AddedUnderWine in registry.db" "$exported" '^"AddedUnderWine"="yes"$'

echo "== WIN.INI's [windows] as Wine keeps it in the registry (IniFileMapping)"
# Wine's first start wrote IniFileMapping into its files; the import above brought it in,
# and the next exchange carries the mapped sections.
"$setup_machine" "$machine" wine-sync >/dev/null
found=$(wine reg query 'HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows' /v load 2>/dev/null | tr -d '\r') || found=""
expect "load= of WIN.INI" "$found" 'load *REG_SZ *C:\\MORVANE\\mvxmon.exe$'
wineserver -w

echo "== WINEPREFIX=./machine wine 'C:\\MORVANE\\mvxclnt.exe': the demo's program runs"
found=$(wine 'C:\MORVANE\mvxclnt.exe' 2>/dev/null | tr -d '\r') || found=""
expect "mvxclnt.exe writes its version" "$found" '^Morvane Demo Client 2.0.0.0$'
wineserver -w

echo "== what Wine's regedit exports (version 5, UTF-16) imports into registry.db"
export_file=$(mktemp)
wine regedit /E "$(winepath -w "$export_file" 2>/dev/null)" 'HKEY_LOCAL_MACHINE\Software\Tavrin' >/dev/null 2>&1
wineserver -w
imported=$("$setup_machine" "$machine" import-registry "$export_file" 2>&1) || imported="failed: $imported"
rm -f "$export_file"
expect "import-registry of regedit /E" "$imported" '^setup-machine: imported [1-9]'

echo "== setup-engine --exe-runner=wine: a program the script starts"
media=$(mktemp -d)
trap 'rm -rf "$media"' EXIT
cat >"$media/setup.dat" <<'EOF'
regkey check hklm 'Software\Tavrin\WineCheck'
regcreatekey check
regsetvalue check 'FromScript' 'written before the program'
spawn 'C:\WINDOWS\SYSTEM32\REG.EXE ADD HKLM\Software\Tavrin\WineCheck /v FromProgram /d seen /f'
regqueryvalue ANSWER check 'FromProgram' 'nothing'
writefile 'C:\wine-check.txt' 'wb'
%ANSWER%
..
exit
EOF
"$engine" --machine="$machine" --media="$media" --ui=headless --exe-runner=wine
answer=$(tr -d '\r' <"$machine/drive_c/wine-check.txt")
expect "the script read what reg.exe wrote" "$answer" '^seen$'
found=$(wine reg query 'HKLM\Software\Tavrin\WineCheck' 2>/dev/null | tr -d '\r') || found=""
expect "Wine has what the script wrote" "$found" 'FromScript *REG_SZ *written before the program$'
wineserver -w

echo "== a name outside ASCII: the file the engine writes as C:\\caf<E9>.txt is the one Wine's programs open"
printf "writefile 'C:\\\\caf\\351.txt' 'wb'\nfound by Wine\n..\nexit\n" >"$media/setup.dat"
"$engine" --machine="$machine" --media="$media" --ui=headless
found=$(wine cmd /c type 'C:\café.txt' 2>/dev/null | tr -d '\r') || found=""
expect "cmd.exe under Wine reads C:\\café.txt" "$found" '^found by Wine$'
wineserver -w

echo "== confined (the default): a Windows program reads and writes its machine, and nothing through Z:"
# Wine gives every prefix z: -> /; the engine's confinement, which Wine inherits, is what
# keeps a program from writing the host through it.
[ -e "$machine/dosdevices/z:" ] || ln -s / "$machine/dosdevices/z:"
escape=/tmp/wine-check-escape-$$.txt
rm -f "$escape" "$machine/drive_c/confined-in.txt" "$machine/drive_c/confined-read.txt"
escape_windows="Z:$(printf '%s' "$escape" | tr / '\\')"
cat >"$media/setup.dat" <<EOF
spawn 'C:\\WINDOWS\\SYSTEM32\\CMD.EXE /c echo inside>C:\\confined-in.txt'
spawn 'C:\\WINDOWS\\SYSTEM32\\CMD.EXE /c type C:\\wine-check.txt>C:\\confined-read.txt'
spawn 'C:\\WINDOWS\\SYSTEM32\\CMD.EXE /c echo outside>$escape_windows'
exit
EOF
"$engine" --machine="$machine" --media="$media" --ui=headless --exe-runner=wine --confine=required
found=$(tr -d '\r' <"$machine/drive_c/confined-in.txt" 2>/dev/null) || found=""
expect "the program wrote C:\\confined-in.txt" "$found" '^inside$'
found=$(tr -d '\r' <"$machine/drive_c/confined-read.txt" 2>/dev/null) || found=""
expect "the program read C:\\wine-check.txt" "$found" '^seen$'
if [ -e "$escape" ]; then
  echo "   FAILED: the program wrote $escape through Z:"
  failures=$((failures + 1))
  rm -f "$escape"
else
  echo "   ok: nothing written through Z: ($escape_windows)"
fi
wineserver -w

echo "== the registry tests that run Wine"
# They skip where Wine is missing; here Wine is installed, so a skip or no test at all fails.
./scripts/build.sh --target=registry_tests >/tmp/wine-check-build.log 2>&1 || {
  tail -20 /tmp/wine-check-build.log
  echo "wine-check.sh: building the registry tests failed (log: /tmp/wine-check-build.log)" >&2
  exit 1
}
if "$build/tests/platform/registry/registry_tests" --gtest_filter='WineRegistryWine.*' >/tmp/wine-check-tests.log 2>&1 &&
  grep -q '^\[  PASSED  \] [1-9]' /tmp/wine-check-tests.log && ! grep -q '^\[  SKIPPED \]' /tmp/wine-check-tests.log; then
  echo "   ok: $(grep '^\[  PASSED  \]' /tmp/wine-check-tests.log)"
else
  tail -20 /tmp/wine-check-tests.log
  echo "   FAILED: the registry tests under Wine failed, were skipped or were not found"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "wine-check.sh: $failures checks failed" >&2
  exit 1
fi
echo "wine-check.sh: the machine works as a Wine prefix"

#!/bin/sh
# Measures the CPU time the engine uses while a script dialog waits for the user:
# runs a QuickInput dialog in the window backend (offscreen), lets it wait, and reads
# the process's CPU time from /proc. A sleeping engine stays near zero.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-5}"
./scripts/build.sh >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/media"
printf 'set MAILDIR "C:\\MAIL"\ndialog "QuickInput" "PELIMAR_MAIL_DIR" MAILDIR\nexit\n' > "$work/media/setup.dat"
QT_QPA_PLATFORM=offscreen ./build/app/setup-engine --ui=gui --machine="$work/machine" \
    --media="$work/media" 2>/dev/null &
pid=$!
sleep 1
ticks_per_second="$(getconf CLK_TCK)"
start="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
sleep "$seconds"
end="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "dialog waiting ${seconds} s: $(( (end - start) * 1000 / ticks_per_second )) ms of CPU time"

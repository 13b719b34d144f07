#!/bin/sh
# Measures the CPU time the engine uses while a script dialog waits for the user:
# runs a QuickInput dialog in the window backend (offscreen), lets it wait, and reads
# the process's CPU time from /proc. A sleeping engine stays near zero.
#   bench/run-dialog-wait.sh [seconds]     (5)
# Settings in the environment: BUILD_DIR, a build directory to use instead of building
# ./build with scripts/build.sh; BENCH_PREBUILT=1 when BUILD_DIR is built already
# (bench/run-all.sh); BENCH_ROWS, a file to which the result is appended as a table row.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-5}"
build="${BUILD_DIR:-./build}"
if [ "${BENCH_PREBUILT:-0}" != 1 ]; then
    if [ -n "${BUILD_DIR:-}" ]; then
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$build" --target setup-engine -j1 >/dev/null
    else
        ./scripts/build.sh >/dev/null
    fi
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/media" "$work/xdg"
chmod 700 "$work/xdg"
printf 'set MAILDIR "C:\\MAIL"\ndialog "QuickInput" "PELIMAR_MAIL_DIR" MAILDIR\nexit\n' > "$work/media/setup.dat"
XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=offscreen "$build/app/setup-engine" --ui=gui --machine="$work/machine" \
    --media="$work/media" 2>/dev/null &
pid=$!
sleep 1
ticks_per_second="$(getconf CLK_TCK)"
start="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
sleep "$seconds"
end="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
used=$(( (end - start) * 1000 / ticks_per_second ))
echo "dialog waiting ${seconds} s: ${used} ms of CPU time"
# The goal: at most 1% of one processor while it waits.
if [ -n "${BENCH_ROWS:-}" ]; then
    printf 'processor time while a dialog waits %s s\t%s ms\t-\t-\t<= %s\n' "$seconds" "$used" "$((seconds * 10))" \
        >> "$BENCH_ROWS"
fi

#!/bin/bash
# Reading a Wine prefix's registry into a machine (setup-machine DIR wine-import, registry.db
# made anew each run):
#   1. a system.reg of 9,000 keys in the shape of Wine's own first-start registry (classes
#      with their servers, a few values each), the everyday case: the time of one import,
#      reported (it was 1.9 s on this machine before the merge held the file fewer times);
#   2. a system.reg of 300,000 keys (about 64 MB): the time, reported, and the peak memory
#      over the file's size (reported; the goal is a small multiple of the file);
#   3. a system.reg whose one value is 100 MB on one line: refused; the time, reported.
#   bench/run-wine-registry.sh [--help]
# Settings in the environment:
#   BENCH_SCALE        key counts and sizes (1; 0.1 for a quick run)
#   BENCH_WINE_RUNS    timed runs of each import (3)
#   BUILD_DIR          the build directory (build-bench in the source tree)
#   BENCH_PREBUILT     1: BUILD_DIR is built already (bench/run-all.sh), do not configure it
#   BENCH_ROWS         a file to which the table's rows are appended, tab-separated
#   TMPDIR             where the files go (about 300 MB at scale 1), removed at the end
# Needs /usr/bin/time (Debian's time package) for the peak memory.
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/common.sh"
bench_no_arguments "$@"
BUILD=${BUILD_DIR:-$ROOT/build-bench}
RUNS=${BENCH_WINE_RUNS:-3}
EVERYDAY=$(bench_scaled 9000 10)
LARGE=$(bench_scaled 300000 10)
LONG_VALUE=$(bench_scaled 100000000 2000000)
[ -x /usr/bin/time ] || { echo "run-wine-registry.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

bench_build wine-registry OFF setup-machine
SETUP_MACHINE=$BUILD/tools/setup-machine/setup-machine
bench_work_directory wine-registry

# A system.reg of n keys: per class its key with a name and its server with two values.
write_prefix() {
    awk -v n="$2" 'BEGIN {
        print "WINE REGISTRY Version 2"
        print ";; All keys relative to REGISTRY\\\\Machine"
        print ""
        print "#arch=win64"
        print ""
        for (i = 0; i < n / 2; i++) {
            printf "[Software\\\\Classes\\\\CLSID\\\\{%08X-1234-5678-9ABC-%012X}] 1797394231\n", i, i * 7
            print "#time=1dd8d136463e0a0"
            printf "@=\"Wine class %d\"\n\n", i
            printf "[Software\\\\Classes\\\\CLSID\\\\{%08X-1234-5678-9ABC-%012X}\\\\InprocServer32] 1797394231\n", i, i * 7
            print "#time=1dd8d136463e0a0"
            printf "@=\"C:\\\\windows\\\\system32\\\\lib%d.dll\"\n", i
            print "\"ThreadingModel\"=\"Both\"\n"
        }
    }' > "$1"
}
machine_with() {
    rm -rf "$WORK/machine"
    "$SETUP_MACHINE" "$WORK/machine" init >> "$LOG" 2>&1
    cp "$1" "$WORK/machine/system.reg"
}
# One import of a fresh registry.db: sets SECONDS_TAKEN, PEAK_KB and STATUS.
import_once() {
    rm -rf "$WORK/machine/registry.db" "$WORK/machine/registry.db-wal" "$WORK/machine/registry.db-shm" \
        "$WORK/machine/.wine-sync"
    STATUS=0
    /usr/bin/time -f '%e %M' -o "$WORK/time" "$SETUP_MACHINE" "$WORK/machine" wine-import >> "$LOG" 2>&1 || STATUS=$?
    # For a failed command time writes a line of its own first.
    read -r SECONDS_TAKEN PEAK_KB < <(tail -1 "$WORK/time")
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# Times RUNS imports of the file; sets TIME (the median) and PEAK (the largest, in KB).
measure() {
    local times=() peaks=()
    machine_with "$1"
    for ((run = 1; run <= RUNS; run++)); do
        import_once
        [ "$STATUS" -eq "$2" ] || fail "wine-import of $(basename "$1") ended with $STATUS, not $2"
        times+=("$SECONDS_TAKEN")
        peaks+=("$PEAK_KB")
    done
    TIME=$(median "${times[@]}")
    PEAK=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
}

echo "Writing a registry of $EVERYDAY keys, one of $LARGE keys and one value of $LONG_VALUE bytes ..." >&2
write_prefix "$WORK/everyday.reg" "$EVERYDAY"
write_prefix "$WORK/large.reg" "$LARGE"
{
    printf 'WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n[Software\\\\Long] 1797394231\n"v"="'
    head -c "$LONG_VALUE" /dev/zero | tr '\0' 'a'
    printf '"\n'
} > "$WORK/long.reg"

echo "Importing each $RUNS times ..." >&2
measure "$WORK/everyday.reg" 0
EVERYDAY_TIME=$TIME
measure "$WORK/large.reg" 0
LARGE_TIME=$TIME
LARGE_BYTES=$(stat -c %s "$WORK/large.reg")
LARGE_PEAK_MB=$((PEAK / 1024))
LARGE_RATIO=$(awk -v kb="$PEAK" -v bytes="$LARGE_BYTES" 'BEGIN { printf "%.1f", kb * 1024 / bytes }')
LARGE_MB=$(awk -v bytes="$LARGE_BYTES" 'BEGIN { printf "%.0f", bytes / 1048576 }')
measure "$WORK/long.reg" 1
LONG_TIME=$TIME

echo "wine-import on $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)."
{
    printf '%s\t%s\t%s\t%s\t%s\n' "wine-import: Wine's first-start registry ($EVERYDAY keys)" "$EVERYDAY_TIME s" \
        "1.9 s before" "-" "-"
    printf '%s\t%s\t%s\t%s\t%s\n' "wine-import: $LARGE keys ($LARGE_MB MB)" "$LARGE_TIME s" "-" "-" "-"
    printf '%s\t%s\t%s\t%s\t%s\n' "wine-import: peak memory over the file's size" "$LARGE_RATIO x" \
        "$LARGE_PEAK_MB MB" "-" "-"
    printf '%s\t%s\t%s\t%s\t%s\n' "wine-import: a $((LONG_VALUE / 1000000)) MB value refused" "$LONG_TIME s" "16.8 s before" "-" "-"
} > "$WORK/rows"
"$ROOT/bench/print-table.sh" < "$WORK/rows"
[ -z "${BENCH_ROWS:-}" ] || cat "$WORK/rows" >> "$BENCH_ROWS"

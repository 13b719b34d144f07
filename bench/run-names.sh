#!/bin/bash
# What a new name costs in a directory that fills: a script copies 10,000 small files into
# one new directory (copy ... docopies, headless), and the same script 1,000 of them; the
# cost per file of the big run over that of the small one, goal <= 1.3x (a name that costs
# the same however full the directory is gives 1.0x; a look-up that lists the directory for
# every new name grows with it).
# A run's cost is its processor time (user and system) without the engine's start and end
# (the median of an empty script's runs); the small and the big run alternate.
#   bench/run-names.sh [--help]
# Settings in the environment:
#   BENCH_SCALE        file counts (1; 0.1 for a quick run)
#   BENCH_NAMES_RUNS   timed runs of each script (3)
#   BUILD_DIR          the build directory (build-bench in the source tree)
#   BENCH_PREBUILT     1: BUILD_DIR is built already (bench/run-all.sh), do not configure it
#   BENCH_ROWS         a file to which the table's rows are appended, tab-separated
#   TMPDIR             where the files go (some MiB), removed at the end
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/common.sh"
bench_no_arguments "$@"
BUILD=${BUILD_DIR:-$ROOT/build-bench}
RUNS=${BENCH_NAMES_RUNS:-3}
RUN_LIMIT=900
SMALL=$(bench_scaled 1000 10)
BIG=$(bench_scaled 10000 10)

bench_build names OFF setup-engine
ENGINE=$BUILD/app/setup-engine

bench_work_directory names
MEDIA=$WORK/media
MACHINE=$WORK/machine
mkdir -p "$MEDIA/files"

echo "Writing $BIG small files into one directory ..." >&2
for ((i = 1; i <= BIG; i++)); do
    printf -v number '%05d' "$i"
    echo "file $number" > "$MEDIA/files/f$number.txt"
done
# The first n files, each to a name of its own in C:\Flat.
copies() {
    echo "set DST 'C:\\Flat'"
    for ((i = 1; i <= $1; i++)); do printf "copy 'files\\\\f%05d.txt' 'C:\\\\Flat\\\\f%05d.txt'\n" "$i" "$i"; done
    echo "docopies"
    echo "exit"
}
copies "$SMALL" > "$MEDIA/small.dat"
copies "$BIG" > "$MEDIA/big.dat"
echo "exit" > "$MEDIA/empty.dat"

engine() { timeout "$RUN_LIMIT" "$ENGINE" --machine="$MACHINE" --media="$MEDIA" --ui=headless "$1"; }
# The directory goes before each run, untimed, and its removal reaches the disk then too.
fresh() {
    rm -rf "$MACHINE/drive_c/Flat"
    sync
}
# Sets CPU, the processor time of one run in seconds.
time_run() {
    local TIMEFORMAT='%3U %3S' status=0 user system
    fresh
    { time engine "$1" >> "$LOG" 2>&1; } 2> "$WORK/time" || status=$?
    [ "$status" -eq 0 ] || fail "$1 ended with exit code $status"
    read -r user system < "$WORK/time"
    CPU=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# Microseconds per file of a run of n files, the start and end taken off.
per_file() { awk -v cpu="$1" -v start="$2" -v n="$3" 'BEGIN { printf "%.1f", (cpu - start) * 1e6 / n }'; }

echo "Warming up (the machine is made, each script runs once untimed and its copy is checked) ..." >&2
time_run empty.dat
time_run small.dat
time_run big.dat
[ "$(find "$MACHINE/drive_c/Flat" -type f | wc -l)" -eq "$BIG" ] || fail "big.dat did not copy $BIG files"
cmp -s "$MEDIA/files/f$(printf '%05d' "$BIG").txt" "$MACHINE/drive_c/Flat/f$(printf '%05d' "$BIG").txt" ||
    fail "the last file was copied wrongly"

SMALL_CPU=() BIG_CPU=() STARTS=()
for ((run = 1; run <= RUNS; run++)); do
    echo "Run $run of $RUNS ($SMALL files, $BIG files, an empty script) ..." >&2
    time_run small.dat
    SMALL_CPU+=("$CPU")
    time_run big.dat
    BIG_CPU+=("$CPU")
    time_run empty.dat
    STARTS+=("$CPU")
done
START=$(median "${STARTS[@]}")
SMALL_COSTS=() BIG_COSTS=() RATIOS=()
for i in "${!SMALL_CPU[@]}"; do
    SMALL_COSTS+=("$(per_file "${SMALL_CPU[$i]}" "$START" "$SMALL")")
    BIG_COSTS+=("$(per_file "${BIG_CPU[$i]}" "$START" "$BIG")")
    RATIOS+=("$(awk -v a="${BIG_COSTS[-1]}" -v b="${SMALL_COSTS[-1]}" 'BEGIN { printf "%.4f", a / b }')")
done

echo "New names in one directory on $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Processor time per run, s: $SMALL files ${SMALL_CPU[*]}; $BIG files ${BIG_CPU[*]}; empty script ${STARTS[*]}"
printf '%s\t%s\t%s\t%s\t%s\n' "new names in one directory: $BIG files" "$(median "${BIG_COSTS[@]}") us a file" \
    "$(median "${SMALL_COSTS[@]}") us a file ($SMALL files)" "$(median "${RATIOS[@]}")" "<= 1.3" > "$WORK/rows"
"$ROOT/bench/print-table.sh" < "$WORK/rows"
echo "(processor time per copied file without the engine's start and end; ratio: the median of the"
echo "run-by-run ratios of the big run's cost per file to the small run's)"
[ -z "${BENCH_ROWS:-}" ] || cat "$WORK/rows" >> "$BENCH_ROWS"

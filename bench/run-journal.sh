#!/bin/bash
# What the change journal costs, side by side on this machine, ending in table rows:
#   1. a script that copies 1 GiB in 2,000 files (copy ... docopies) into an empty directory,
#      headless, with the journal (the default) and with --no-journal: goal <= 1.1x;
#   2. the file data the journal keeps for that run, which replaced nothing: goal 0 bytes;
#   3. the same copy over the files of the run before (every file replaced, each old one
#      kept by a hard link): reported.
# Runs are warm and alternate between the two commands, so that a ratio compares runs made
# at nearly the same moment; the outputs and the journal are removed between runs, untimed.
#   bench/run-journal.sh [--help]
# Settings in the environment:
#   BENCH_SCALE     sizes and file counts (1; 0.1 for a quick run)
#   BENCH_RUNS      timed runs of each command (7)
#   BUILD_DIR       the build directory (build-bench in the source tree)
#   BENCH_PREBUILT  1: BUILD_DIR is built already (bench/run-all.sh), do not configure it
#   BENCH_ROWS      a file to which the table's rows are appended, tab-separated
#   TMPDIR          where the files go: about 3 GiB at scale 1, removed at the end
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/common.sh"
bench_no_arguments "$@"
BUILD=${BUILD_DIR:-$ROOT/build-bench}
RUNS=${BENCH_RUNS:-7}
RUN_LIMIT=900
TREE_BYTES=$(bench_scaled 1073741824)
TREE_FILES=$(bench_scaled 2000)

bench_build journal OFF setup-engine copy_bench_files
ENGINE=$BUILD/app/setup-engine
FILES_TOOL=$BUILD/bench/copy/copy_bench_files

bench_work_directory journal
MEDIA=$WORK/media
MACHINE=$WORK/machine
mkdir -p "$MEDIA"

bench_copy_media "$FILES_TOOL" "$MEDIA" "$TREE_BYTES" "$TREE_FILES"

engine() { timeout "$RUN_LIMIT" "$ENGINE" --machine="$MACHINE" --media="$MEDIA" --ui=headless "$@" copy.dat; }
fresh() { rm -rf "$MACHINE/drive_c/App" "$MACHINE/journal"; }
time_run() {
    local TIMEFORMAT='%3R' status=0
    { time "$@" >> "$LOG" 2>&1; } 2> "$WORK/time" || status=$?
    [ "$status" -eq 0 ] || fail "$* ended with exit code $status"
    read -r WALL < "$WORK/time"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }

echo "Warming up (the machine is made, each command runs once untimed) ..." >&2
fresh
engine --no-journal >> "$LOG" 2>&1 || fail "the copy run without the journal failed"
diff -rq "$MEDIA/tree" "$MACHINE/drive_c/App/tree" > /dev/null || fail "the copy differs from the source"
fresh
engine >> "$LOG" 2>&1 || fail "the copy run with the journal failed"
# The old contents a run keeps lie in journal/run-N; the database holds only the records.
DATA_BYTES=$(find "$MACHINE/journal" -mindepth 2 -path '*/run-*/*' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')

OFF_TIMES=() ON_TIMES=() RATIOS=() REPLACE_OFF=() REPLACE_ON=() REPLACE_RATIOS=()
for ((run = 1; run <= RUNS; run++)); do
    echo "Run $run of $RUNS ..." >&2
    fresh; time_run engine --no-journal; OFF_TIMES+=("$WALL")
    time_run engine --no-journal; REPLACE_OFF+=("$WALL")
    fresh; time_run engine; ON_TIMES+=("$WALL")
    time_run engine; REPLACE_ON+=("$WALL")
    RATIOS+=("$(ratio "${ON_TIMES[-1]}" "${OFF_TIMES[-1]}")")
    REPLACE_RATIOS+=("$(ratio "${REPLACE_ON[-1]}" "${REPLACE_OFF[-1]}")")
done

TREE_MIB=$((TREE_BYTES / 1048576))
{
    printf '%s\t%s\t%s\t%s\t%s\n' "copy $TREE_MIB MiB in $TREE_FILES files, journal on" "$(median "${ON_TIMES[@]}") s" \
        "$(median "${OFF_TIMES[@]}") s (--no-journal)" "$(median "${RATIOS[@]}")" "<= 1.1"
    printf '%s\t%s\t%s\t%s\t%s\n' "  file data the journal keeps for that run" "$DATA_BYTES bytes" "-" "-" "<= 0"
    printf '%s\t%s\t%s\t%s\t%s\n' "  the same copy over the files (all replaced)" "$(median "${REPLACE_ON[@]}") s" \
        "$(median "${REPLACE_OFF[@]}") s (--no-journal)" "$(median "${REPLACE_RATIOS[@]}")" "-"
} > "$WORK/rows"
echo "The journal's cost on $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg); medians of $RUNS runs."
"$ROOT/bench/print-table.sh" < "$WORK/rows"
echo "(ratio: the median of the run-by-run ratios of the time with the journal to the time without)"
[ -z "${BENCH_ROWS:-}" ] || cat "$WORK/rows" >> "$BENCH_ROWS"

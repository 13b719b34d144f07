#!/bin/bash
# What a dry run costs against the size of the machine, ending in table rows:
#   1. a dry run of the demo (disk 1 and 2, unattended) on a machine holding 200,000 extra
#      files against the same dry run on a new machine with version 1.0: goal <= 1.2x, since
#      the view (an overlay over the machine) costs what the run changes, not what the
#      machine holds;
#   2. the same with the copy view that stands in where no overlay can be mounted
#      (SETUP_DRY_RUN_VIEW=copy): reported, it copies the machine.
# Runs alternate between the two machines, so that a ratio compares runs made at nearly the
# same moment; both machines are made once, untimed.
#   bench/run-dry-run.sh [--help]
# Settings in the environment:
#   BENCH_SCALE     the number of extra files (1; 0.1 for a quick run)
#   BENCH_RUNS      timed runs on each machine (7)
#   BUILD_DIR       the build directory (build-bench in the source tree)
#   BENCH_PREBUILT  1: BUILD_DIR is built already (bench/run-all.sh), do not configure it
#   BENCH_ROWS      a file to which the table's rows are appended, tab-separated
#   TMPDIR          where the machines and the dry runs' views go (about 1 GiB of inodes at scale 1)
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/common.sh"
bench_no_arguments "$@"
BUILD=${BUILD_DIR:-$ROOT/build-bench}
RUNS=${BENCH_RUNS:-7}
RUN_LIMIT=600
EXTRA_FILES=$(bench_scaled 200000)
PER_DIRECTORY=500

bench_build dry-run OFF setup-engine setup-machine bunch-tool demo-media
ENGINE=$BUILD/app/setup-engine
SETUP_MACHINE=$BUILD/tools/setup-machine/setup-machine

bench_work_directory dry-run
MEDIA=$WORK/media

echo "Making the demo's media ..." >&2
"$ROOT/examples/demo/make-media.sh" "$MEDIA" "$BUILD" > "$LOG" 2>&1 || fail "the demo's media could not be made"

# A machine as the demo finds it: the network settings and version 1.0.
demo_machine() {
    "$SETUP_MACHINE" "$1" init > /dev/null &&
        "$SETUP_MACHINE" "$1" import-registry "$ROOT/examples/demo/windows.reg" > /dev/null &&
        "$ENGINE" --machine="$1" --media="$MEDIA/previous" --ui=headless >> "$LOG" 2>&1
}
NEW=$WORK/new
FULL=$WORK/full
demo_machine "$NEW" || fail "the new machine could not be made"
demo_machine "$FULL" || fail "the full machine could not be made"
echo "Writing $EXTRA_FILES extra files into the full machine ..." >&2
for ((first = 0; first < EXTRA_FILES; first += PER_DIRECTORY)); do
    directory=$FULL/drive_c/extra/d$((first / PER_DIRECTORY))
    mkdir -p "$directory"
    last=$((first + PER_DIRECTORY < EXTRA_FILES ? first + PER_DIRECTORY : EXTRA_FILES))
    (cd "$directory" && seq -f 'file%.0f.txt' "$first" $((last - 1)) | xargs touch)
done
sync

dry_run() {
    timeout "$RUN_LIMIT" "$ENGINE" --machine="$1" --media="$MEDIA/disk1" --drive=A:"$MEDIA/disk2" --ui=headless \
        --answers="$ROOT/examples/demo/answers.ini" --dry-run
}
time_run() {
    local TIMEFORMAT='%3R' status=0
    { time "$@" >> "$LOG" 2>&1; } 2> "$WORK/time" || status=$?
    [ "$status" -eq 0 ] || fail "$* ended with exit code $status"
    read -r WALL < "$WORK/time"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }

echo "Warming up (one dry run on each machine, untimed) ..." >&2
for machine in "$NEW" "$FULL"; do
    dry_run "$machine" > "$WORK/plan" 2>> "$LOG" || fail "the dry run on $machine failed"
    grep -q "copy of the machine" "$LOG" && fail "the dry run found no overlay (see the log)"
    grep -q "^Files replaced:" "$WORK/plan" || fail "the dry run planned nothing"
done

NEW_TIMES=() FULL_TIMES=() RATIOS=() NEW_COPY=() FULL_COPY=() COPY_RATIOS=()
for ((run = 1; run <= RUNS; run++)); do
    echo "Run $run of $RUNS ..." >&2
    time_run dry_run "$NEW"; NEW_TIMES+=("$WALL")
    time_run dry_run "$FULL"; FULL_TIMES+=("$WALL")
    RATIOS+=("$(ratio "${FULL_TIMES[-1]}" "${NEW_TIMES[-1]}")")
done
# The copy view is slow on the full machine: three runs of it are enough to show what it costs.
for ((run = 1; run <= 3; run++)); do
    echo "Copy view, run $run of 3 ..." >&2
    time_run env SETUP_DRY_RUN_VIEW=copy "$ENGINE" --machine="$NEW" --media="$MEDIA/disk1" --drive=A:"$MEDIA/disk2" \
        --ui=headless --answers="$ROOT/examples/demo/answers.ini" --dry-run
    NEW_COPY+=("$WALL")
    time_run env SETUP_DRY_RUN_VIEW=copy "$ENGINE" --machine="$FULL" --media="$MEDIA/disk1" --drive=A:"$MEDIA/disk2" \
        --ui=headless --answers="$ROOT/examples/demo/answers.ini" --dry-run
    FULL_COPY+=("$WALL")
    COPY_RATIOS+=("$(ratio "${FULL_COPY[-1]}" "${NEW_COPY[-1]}")")
done

{
    printf '%s\t%s\t%s\t%s\t%s\n' "dry run of the demo, $EXTRA_FILES extra files" "$(median "${FULL_TIMES[@]}") s" \
        "$(median "${NEW_TIMES[@]}") s (new machine)" "$(median "${RATIOS[@]}")" "<= 1.2"
    printf '%s\t%s\t%s\t%s\t%s\n' "  the same with the copy view (no overlay)" "$(median "${FULL_COPY[@]}") s" \
        "$(median "${NEW_COPY[@]}") s (new machine)" "$(median "${COPY_RATIOS[@]}")" "-"
} > "$WORK/rows"
echo "A dry run's cost on $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg); medians of $RUNS runs" \
    "(3 with the copy view)."
"$ROOT/bench/print-table.sh" < "$WORK/rows"
echo "(ratio: the median of the run-by-run ratios of the time on the full machine to the time on the new one)"
[ -z "${BENCH_ROWS:-}" ] || cat "$WORK/rows" >> "$BENCH_ROWS"

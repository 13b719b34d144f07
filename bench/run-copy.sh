#!/bin/bash
# Benchmarks of the copy run, side by side on this machine, ending in one table:
#   1. a script that copies 1 GiB in 2,000 files (copy ... docopies), headless and in the
#      window (Qt, offscreen), against cp -r of the same tree followed by sync -f: throughput,
#      goal >= 1.0x. The engine syncs what a run wrote before it reports success, so the peer
#      syncs too; cp -r alone, which leaves the data in the page cache, is reported beside it;
#      the same copy with the media not in memory (dropped from the page cache before each
#      run, as media read for the first time are), against cp -r and sync likewise: reported;
#      the engine's processor time (user and system, helper threads included) against that of
#      cp -r and sync: goal <= 1.5x; the system calls per copied file, counted by strace -c -f
#      over the copy of a headless run (the run less the same run without docopies) against
#      one cp -r: goal <= 2x;
#   2. the longest stall of the window's event loop in every run in the window: the runs of 1,
#      made by copy_stall_bench (setup-engine with a 1 ms timer on its loop), and runs of a
#      copy that also holds a file of 64 MiB and an SZDD-compressed file (lzcopy); goal
#      <= 16 ms in each run;
#   3. SZDD expansion (lzcopy, docopies) against msexpand on the same files: goal >= 1.0x.
# Every run is warm: page caches are not dropped on a shared machine; each command runs once
# untimed first (its output is checked then), and the timed runs alternate between the
# commands, so that a ratio compares runs made at nearly the same moment.
#   bench/run-copy.sh [--help]
# Settings in the environment:
#   BENCH_SCALE       sizes and file counts (1; 0.1 for a quick run of about a minute)
#   BENCH_RUNS        timed runs of each copy command (7)
#   BENCH_COLD_RUNS   timed runs of each copy command with the media not in memory (3)
#   BENCH_STALL_RUNS  runs of the copy with the big file, measuring the event loop (3)
#   BENCH_SZDD_RUNS   timed runs of each expansion (3; msexpand takes about 6 s per MiB)
#   BENCH_SZDD_MIB    expanded size of the SZDD files together (8)
#   BUILD_DIR         the build directory (build-bench-qt in the source tree)
#   BENCH_PREBUILT    1: BUILD_DIR is built already (bench/run-all.sh), do not configure it
#   BENCH_ROWS        a file to which the table's rows are appended, tab-separated
#   TMPDIR            where the files go: about 2.3 GiB at scale 1, removed at the end
# Needs cmake, Qt 6, strace and the mscompress package (mscompress, msexpand).
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/common.sh"
bench_no_arguments "$@"
BUILD=${BUILD_DIR:-$ROOT/build-bench-qt}
RUNS=${BENCH_RUNS:-7}
COLD_RUNS=${BENCH_COLD_RUNS:-3}
STALL_RUNS=${BENCH_STALL_RUNS:-3}
SZDD_RUNS=${BENCH_SZDD_RUNS:-3}
SZDD_MIB=${BENCH_SZDD_MIB:-8}
# A run that hangs (a box waiting for a user that is not there) ends here, not never.
RUN_LIMIT=900

for tool in cp mscompress msexpand cmake strace; do
    if ! command -v "$tool" > /dev/null; then
        echo "run-copy.sh: $tool is missing (apt-get install mscompress for mscompress and msexpand)" >&2
        exit 2
    fi
done
TREE_BYTES=$(bench_scaled 1073741824)
TREE_FILES=$(bench_scaled 2000)
BIG_BYTES=$(bench_scaled 67108864)
SZDD_BYTES=$(bench_scaled $((SZDD_MIB * 1048576)))
SZDD_NAMES=(sz1 sz2 sz3)
# One half in the first file (the one the loop measurement expands), a quarter in each other.
SZDD_SIZES=($((SZDD_BYTES / 2)) $((SZDD_BYTES / 4)) $((SZDD_BYTES - SZDD_BYTES / 2 - SZDD_BYTES / 4)))

bench_build copy ON setup-engine copy_bench_files copy_stall_bench
ENGINE=$BUILD/app/setup-engine
FILES_TOOL=$BUILD/bench/copy/copy_bench_files
STALL_TOOL=$BUILD/bench/copy/copy_stall_bench

bench_work_directory copy
MEDIA=$WORK/media
MACHINE=$WORK/machine
APP_DIR=$MACHINE/drive_c/App
CP_OUT=$WORK/cp-tree
SZDD_SRC=$WORK/szdd-source
SZDD_OUT=$WORK/msexpand-out
mkdir -p "$MEDIA" "$SZDD_SRC" "$WORK/xdg"
chmod 700 "$WORK/xdg"
export XDG_RUNTIME_DIR=$WORK/xdg
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

# --- the files ---------------------------------------------------------------------------
echo "Writing $TREE_FILES files of $TREE_BYTES bytes together, a file of $BIG_BYTES bytes and" \
    "${#SZDD_NAMES[@]} files for SZDD (mscompress moves one byte per system call: slow) ..." >&2
"$FILES_TOOL" tree "$MEDIA/tree" "$TREE_BYTES" "$TREE_FILES"
"$FILES_TOOL" file "$MEDIA/big.bin" "$BIG_BYTES" random
for i in "${!SZDD_NAMES[@]}"; do
    "$FILES_TOOL" file "$SZDD_SRC/${SZDD_NAMES[$i]}.bin" "${SZDD_SIZES[$i]}" text
done
(cd "$SZDD_SRC" && printf '%s.bin\n' "${SZDD_NAMES[@]}" | xargs -P "$(nproc)" -n 1 mscompress)
# mscompress appends "_"; a Windows disk keeps the name's length and ends it with "_",
# which is the name lzcopy looks for.
for name in "${SZDD_NAMES[@]}"; do mv "$SZDD_SRC/$name.bin_" "$MEDIA/$name.bi_"; done
SZDD_COMPRESSED=$(cat "$MEDIA"/*.bi_ | wc -c)

# --- the scripts -------------------------------------------------------------------------
# Paths and sizes of the tree, and the same paths as the script writes them.
mapfile -t TREE_ENTRIES < <(cd "$MEDIA" && find tree -type f -printf '%p %s\n' | sort)
TREE_LIST=("${TREE_ENTRIES[@]% *}")
TREE_SIZES=("${TREE_ENTRIES[@]##* }")
WIN_LIST=("${TREE_LIST[@]//\//\\}")
{
    echo "[files]"
    for i in "${!WIN_LIST[@]}"; do echo "${WIN_LIST[$i]}=${TREE_SIZES[$i]}"; done
    echo "big.bin=$BIG_BYTES"
} > "$MEDIA/instinfo.ini"
tree_copies() { for file in "${WIN_LIST[@]}"; do printf "copy '%s' 'C:\\\\App\\\\%s'\n" "$file" "$file"; done; }
lz_copies() { for name in "$@"; do printf "lzcopy '1:%s.bin' 'C:\\\\App\\\\%s.bin'\n" "$name" "$name"; done; }
echo "exit" > "$MEDIA/empty.dat"
{ echo "set DST 'C:\\App'"; tree_copies; echo "exit"; } > "$MEDIA/list.dat"
{ echo "set DST 'C:\\App'"; tree_copies; echo "docopies"; echo "exit"; } > "$MEDIA/copy.dat"
{
    echo "set DST 'C:\\App'"
    echo "mkdir 'C:\\App'"
    tree_copies
    echo "copy 'big.bin' 'C:\\App\\big.bin'"
    lz_copies "${SZDD_NAMES[0]}"
    echo "docopies"
    echo "exit"
} > "$MEDIA/stall.dat"
{ echo "set DST 'C:\\App'"; echo "mkdir 'C:\\App'"; lz_copies "${SZDD_NAMES[@]}"; echo "docopies"; echo "exit"; } \
    > "$MEDIA/szdd.dat"

# --- running and timing ------------------------------------------------------------------
engine_headless() { timeout "$RUN_LIMIT" "$ENGINE" --machine="$MACHINE" --media="$MEDIA" --ui=headless "$1"; }
# In the window the run is copy_stall_bench's: setup-engine's run with a 1 ms timer on the
# window's loop, whose report of the loop's gaps goes to STALL_OUT.
STALL_OUT=$WORK/stall.txt
engine_window() {
    QT_QPA_PLATFORM=offscreen timeout "$RUN_LIMIT" "$STALL_TOOL" --machine="$MACHINE" --media="$MEDIA" --ui=gui "$1" \
        > "$STALL_OUT"
}
copy_cp() { cp -r "$MEDIA/tree" "$CP_OUT" && sync -f "$CP_OUT"; }
copy_cp_unsynced() { cp -r "$MEDIA/tree" "$CP_OUT"; }
expand_msexpand() {
    mkdir "$SZDD_OUT"
    for name in "${SZDD_NAMES[@]}"; do msexpand < "$MEDIA/$name.bi_" > "$SZDD_OUT/$name.bin"; done
}
# The outputs are removed before a run, outside its time, and the removal reaches the disk
# then too: each run writes into nothing and its sync carries only its own writes.
fresh() {
    rm -rf "$APP_DIR" "$CP_OUT" "$SZDD_OUT"
    sync
}

# Runs a command once, timed; its output goes to the log. Sets WALL and CPU (user and
# system together), in seconds. PREPARE names a command run before, untimed.
time_run() {
    local TIMEFORMAT='%3R %3U %3S' status=0 user system
    fresh
    ${PREPARE:-}
    { time "$@" >> "$LOG" 2>&1; } 2> "$WORK/time" || status=$?
    [ "$status" -eq 0 ] || fail "$* ended with exit code $status"
    read -r WALL user system < "$WORK/time"
    CPU=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
mib_per_s() { awk -v bytes="$1" -v s="$2" 'BEGIN { printf "%.1f", bytes / 1048576 / s }'; }
same_tree() { diff -rq "$MEDIA/tree" "$1" > /dev/null || fail "the copy in $1 differs from the source tree"; }
# The longest gaps of the last run in the window go to the arrays named (all of them, and
# those without the waiting for a processor); the worst run's whole report is kept.
WORST_REPORT=$WORK/stall-worst.txt WORST=-1
note_stall() {
    local -n gaps=$1 owns=$2
    local gap own
    gap=$(awk '$1 == "longest-gap-ms" { print $2 }' "$STALL_OUT")
    own=$(awk '$1 == "longest-own-gap-ms" { print $2 }' "$STALL_OUT")
    [ -n "$gap" ] && [ -n "$own" ] || fail "copy_stall_bench printed no gaps"
    gaps+=("$gap")
    owns+=("$own")
    if awk -v a="$gap" -v b="$WORST" 'BEGIN { exit !(a > b) }'; then
        WORST=$gap
        cp "$STALL_OUT" "$WORST_REPORT"
    fi
}
largest() { printf '%s\n' "$@" | sort -g | tail -1; }
# System calls of a whole command and its threads and children, counted by strace.
count_calls() {
    strace -f -c -o "$WORK/strace.txt" "$@" >> "$LOG" 2>&1 || fail "$* under strace ended with exit code $?"
    awk '$NF == "total" { print $4 }' "$WORK/strace.txt"
}

# --- engine start and the machine --------------------------------------------------------
time_run engine_headless empty.dat
START_NEW_MACHINE=$WALL
time_run engine_headless empty.dat
START_MACHINE=$WALL
time_run engine_window empty.dat
START_WINDOW=$WALL
time_run engine_headless list.dat
ADD_ENTRIES=$WALL

# --- 1. copy 1 GiB in 2,000 files --------------------------------------------------------
echo "1. copy: warm-up runs (and a check of every copy) ..." >&2
time_run copy_cp
same_tree "$CP_OUT"
time_run engine_headless copy.dat
same_tree "$APP_DIR/tree"
time_run engine_window copy.dat
same_tree "$APP_DIR/tree"
CP_TIMES=() HEADLESS_TIMES=() WINDOW_TIMES=() HEADLESS_RATIOS=() WINDOW_RATIOS=()
CP_CPU=() HEADLESS_CPU=() WINDOW_CPU=() UNSYNCED_TIMES=() UNSYNCED_RATIOS=() CPU_RATIOS=()
WINDOW_GAPS=() WINDOW_OWN_GAPS=()
for run in $(seq "$RUNS"); do
    echo "1. copy: timed run $run of $RUNS (cp -r and sync, headless, window, cp -r alone) ..." >&2
    time_run copy_cp
    CP_TIMES+=("$WALL")
    CP_CPU+=("$CPU")
    time_run engine_headless copy.dat
    HEADLESS_TIMES+=("$WALL")
    HEADLESS_CPU+=("$CPU")
    HEADLESS_RATIOS+=("$(ratio "${CP_TIMES[-1]}" "$WALL")")
    CPU_RATIOS+=("$(ratio "$CPU" "${CP_CPU[-1]}")")
    time_run engine_window copy.dat
    note_stall WINDOW_GAPS WINDOW_OWN_GAPS
    WINDOW_TIMES+=("$WALL")
    WINDOW_CPU+=("$CPU")
    WINDOW_RATIOS+=("$(ratio "${CP_TIMES[-1]}" "$WALL")")
    time_run copy_cp_unsynced
    UNSYNCED_TIMES+=("$WALL")
    UNSYNCED_RATIOS+=("$(ratio "$WALL" "${HEADLESS_TIMES[-1]}")")
done

# Media read for the first time: the tree leaves the page cache before each timed command.
evict_media() { "$FILES_TOOL" evict "$MEDIA/tree"; }
COLD_CP_TIMES=() COLD_TIMES=() COLD_RATIOS=()
for run in $(seq "$COLD_RUNS"); do
    echo "1. copy: run $run of $COLD_RUNS with the media not in memory (cp -r and sync, headless) ..." >&2
    PREPARE=evict_media time_run copy_cp
    COLD_CP_TIMES+=("$WALL")
    PREPARE=evict_media time_run engine_headless copy.dat
    COLD_TIMES+=("$WALL")
    COLD_RATIOS+=("$(ratio "${COLD_CP_TIMES[-1]}" "$WALL")")
done

# The system calls of one copy each. The engine's copy is its run with docopies less the
# same script without it: start-up, the copy commands that fill the list and the end of the
# run are the same in both.
echo "1. copy: system calls (strace -c -f of headless runs and of cp -r) ..." >&2
fresh
LIST_CALLS=$(count_calls "$ENGINE" --machine="$MACHINE" --media="$MEDIA" --ui=headless list.dat)
fresh
RUN_CALLS=$(count_calls "$ENGINE" --machine="$MACHINE" --media="$MEDIA" --ui=headless copy.dat)
same_tree "$APP_DIR/tree"
ENGINE_CALLS=$((RUN_CALLS - LIST_CALLS))
fresh
CP_CALLS=$(count_calls cp -r "$MEDIA/tree" "$CP_OUT")
same_tree "$CP_OUT"
per_file() { awk -v n="$1" -v f="$TREE_FILES" 'BEGIN { printf "%.1f", n / f }'; }

# --- 2. the event loop during a copy run with a big file -----------------------------------
BIG_GAPS=() BIG_OWN_GAPS=()
for run in $(seq "$STALL_RUNS"); do
    echo "2. event loop: run $run of $STALL_RUNS with the big file ..." >&2
    time_run engine_window stall.dat
    note_stall BIG_GAPS BIG_OWN_GAPS
done
cmp -s "$MEDIA/big.bin" "$APP_DIR/big.bin" || fail "the big file was copied wrongly"
cmp -s "$SZDD_SRC/${SZDD_NAMES[0]}.bin" "$APP_DIR/${SZDD_NAMES[0]}.bin" || fail "the SZDD file was expanded wrongly"

# --- 3. SZDD expansion -------------------------------------------------------------------
check_expanded() {
    for name in "${SZDD_NAMES[@]}"; do
        cmp -s "$SZDD_SRC/$name.bin" "$1/$name.bin" || fail "$name.bin was expanded wrongly into $1"
    done
}
echo "3. SZDD: warm-up run ..." >&2
time_run engine_headless szdd.dat
check_expanded "$APP_DIR"
LZ_TIMES=() MSEXPAND_TIMES=() LZ_RATIOS=()
for run in $(seq "$SZDD_RUNS"); do
    echo "3. SZDD: timed run $run of $SZDD_RUNS (msexpand takes a while) ..." >&2
    time_run engine_headless szdd.dat
    LZ_TIMES+=("$WALL")
    time_run expand_msexpand
    [ "$run" -gt 1 ] || check_expanded "$SZDD_OUT"
    MSEXPAND_TIMES+=("$WALL")
    LZ_RATIOS+=("$(ratio "$WALL" "${LZ_TIMES[-1]}")")
done

# --- the report --------------------------------------------------------------------------
CP_MEDIAN=$(median "${CP_TIMES[@]}")
HEADLESS_MEDIAN=$(median "${HEADLESS_TIMES[@]}")
WINDOW_MEDIAN=$(median "${WINDOW_TIMES[@]}")
LZ_MEDIAN=$(median "${LZ_TIMES[@]}")
MSEXPAND_MEDIAN=$(median "${MSEXPAND_TIMES[@]}")

echo
echo "Machine: $(nproc) processors, load average $LOAD_BEFORE before, $(cut -d' ' -f1-3 /proc/loadavg) after;" \
    "other programs share it, so single figures are noisy: medians and run-by-run ratios are quoted."
echo "Warm runs: the page cache is not dropped; each command ran once untimed, and every copy was" \
    "compared with its source then."
awk -v n="$START_NEW_MACHINE" -v e="$START_MACHINE" -v w="$START_WINDOW" -v l="$ADD_ENTRIES" -v f="$TREE_FILES" 'BEGIN {
    printf "Engine start and end on an existing machine: %.0f ms headless, %.0f ms in the window; creating the\n", e * 1000, w * 1000
    printf "machine adds %.0f ms, which the timed runs do not pay (it exists from the warm-up on; only C:\\App is\n", (n - e) * 1000
    printf "removed, untimed, between runs). Adding the %d entries without docopies: %.0f ms, start included.\n", f, l * 1000
}'
echo "Copy times, s (cp -r and sync / headless / window / cp -r alone): ${CP_TIMES[*]} / ${HEADLESS_TIMES[*]} /" \
    "${WINDOW_TIMES[*]} / ${UNSYNCED_TIMES[*]}"
echo "Copy times with the media not in memory, s (cp -r and sync / headless): ${COLD_CP_TIMES[*]} /" \
    "${COLD_TIMES[*]}"
echo "Processor time of the copies (user and system), s (cp -r and sync / headless / window): ${CP_CPU[*]} /" \
    "${HEADLESS_CPU[*]} / ${WINDOW_CPU[*]}"
echo "System calls of one copy (strace -c -f): headless run $RUN_CALLS, of it the copy $ENGINE_CALLS" \
    "(without docopies $LIST_CALLS), cp -r $CP_CALLS, for $TREE_FILES files"
echo "Expansion times, s (engine / msexpand): ${LZ_TIMES[*]} / ${MSEXPAND_TIMES[*]};" \
    "$SZDD_BYTES bytes in ${#SZDD_NAMES[@]} files, $SZDD_COMPRESSED compressed"
echo "Longest event-loop gap per run in the window, ms: copy ${WINDOW_GAPS[*]}, with the big file ${BIG_GAPS[*]}"
echo "  without waiting for a processor: copy ${WINDOW_OWN_GAPS[*]}, with the big file ${BIG_OWN_GAPS[*]}"
echo "The worst run in the window (copy_stall_bench):"
sed 's/^/    /' "$WORST_REPORT"
echo
TREE_MIB=$((TREE_BYTES / 1048576))
{
    printf '%s\t%s\t%s\t%s\t%s\n' "copy $TREE_MIB MiB in $TREE_FILES files, headless" \
        "$(mib_per_s "$TREE_BYTES" "$HEADLESS_MEDIAN") MiB/s" "$(mib_per_s "$TREE_BYTES" "$CP_MEDIAN") MiB/s (cp -r, sync)" \
        "$(median "${HEADLESS_RATIOS[@]}")" ">= 1.0"
    printf '%s\t%s\t%s\t%s\t%s\n' "the same in the window (offscreen)" \
        "$(mib_per_s "$TREE_BYTES" "$WINDOW_MEDIAN") MiB/s" "$(mib_per_s "$TREE_BYTES" "$CP_MEDIAN") MiB/s (cp -r, sync)" \
        "$(median "${WINDOW_RATIOS[@]}")" ">= 1.0"
    printf '%s\t%s\t%s\t%s\t%s\n' "  headless against cp -r alone (no sync)" \
        "$(mib_per_s "$TREE_BYTES" "$HEADLESS_MEDIAN") MiB/s" \
        "$(mib_per_s "$TREE_BYTES" "$(median "${UNSYNCED_TIMES[@]}")") MiB/s (cp -r)" \
        "$(median "${UNSYNCED_RATIOS[@]}")" "-"
    printf '%s\t%s\t%s\t%s\t%s\n' "  headless, the media not in memory" \
        "$(mib_per_s "$TREE_BYTES" "$(median "${COLD_TIMES[@]}")") MiB/s" \
        "$(mib_per_s "$TREE_BYTES" "$(median "${COLD_CP_TIMES[@]}")") MiB/s (cp -r, sync)" \
        "$(median "${COLD_RATIOS[@]}")" "-"
    printf '%s\t%s\t%s\t%s\t%s\n' "processor time of that copy, headless" "$(median "${HEADLESS_CPU[@]}") s" \
        "$(median "${CP_CPU[@]}") s (cp -r, sync)" "$(median "${CPU_RATIOS[@]}")" "<= 1.5"
    printf '%s\t%s\t%s\t%s\t%s\n' "  the same in the window" "$(median "${WINDOW_CPU[@]}") s" \
        "$(median "${CP_CPU[@]}") s (cp -r, sync)" "-" "-"
    printf '%s\t%s\t%s\t%s\t%s\n' "system calls per copied file (strace -c -f)" "$(per_file "$ENGINE_CALLS")" \
        "$(per_file "$CP_CALLS") (cp -r)" "$(ratio "$ENGINE_CALLS" "$CP_CALLS")" "<= 2"
    printf '%s\t%s\t%s\t%s\t%s\n' "longest event-loop stall, each copy in the window" \
        "$(largest "${WINDOW_GAPS[@]}") ms" "runs: ${WINDOW_GAPS[*]}" "-" "<= 16"
    printf '%s\t%s\t%s\t%s\t%s\n' "  the same without waiting for a processor" \
        "$(largest "${WINDOW_OWN_GAPS[@]}") ms" "runs: ${WINDOW_OWN_GAPS[*]}" "-" "<= 16"
    printf '%s\t%s\t%s\t%s\t%s\n' "  each copy with a $((BIG_BYTES / 1048576)) MiB file and an SZDD file" \
        "$(largest "${BIG_GAPS[@]}") ms" "runs: ${BIG_GAPS[*]}" "-" "<= 16"
    printf '%s\t%s\t%s\t%s\t%s\n' "  the same without waiting for a processor" \
        "$(largest "${BIG_OWN_GAPS[@]}") ms" "runs: ${BIG_OWN_GAPS[*]}" "-" "<= 16"
    printf '%s\t%s\t%s\t%s\t%s\n' "SZDD expansion (lzcopy), $((SZDD_BYTES / 1024)) KiB" \
        "$(mib_per_s "$SZDD_BYTES" "$LZ_MEDIAN") MiB/s" "$(mib_per_s "$SZDD_BYTES" "$MSEXPAND_MEDIAN") MiB/s (msexpand)" \
        "$(median "${LZ_RATIOS[@]}")" ">= 1.0"
} > "$WORK/rows"
[ -z "${BENCH_ROWS:-}" ] || cat "$WORK/rows" >> "$BENCH_ROWS"
"$ROOT/bench/print-table.sh" < "$WORK/rows"
echo "(ratio: the median of the run-by-run ratios of the peer's time to ours, above 1 we are faster; for"
echo "processor time and system calls ours over the peer's, below the goal is met)"

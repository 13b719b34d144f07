#!/bin/bash
# Every benchmark of the project side by side with its peer, ending in one table:
# measure, ours, peer, ratio, goal and whether it is met.
#   bench/run-all.sh [--quick] [--help]
# It builds once in Release (setup-engine, setup-machine, the benchmark programs, the bunch
# and demo-media tools), installs the peers and tools that are missing with apt-get when it
# runs as root (bash, dash, ncompress, mscompress, strace, time; dosfstools, mtools and xorriso
# for the demo's media), then runs, reusing their scripts:
#   bench/run-loop.sh         the interpreter against bash and dash, the window against headless
#   bench/run-bunch.sh        LZW decoding and encoding against ncompress, one member of a big archive
#   bench/run-copy.sh         the copy run against cp -r (time, processor time, system calls), the window's
#                             longest stall in each run, lzcopy against msexpand
#   bench/run-names.sh        new names in one directory: 10,000 files against 1,000, cost per file
#   bench/run-journal.sh      the copy run with the change journal against --no-journal
#   bench/run-confine.sh      the copy run confined against --no-confine
#   bench/run-dry-run.sh      a dry run of the demo on a machine of 200,000 extra files against a new machine
#   bench/run-lz.sh           SZDD expansion of the LZ library against msexpand
#   bench/run-registry.sh     10,000 registry values (no peer: reported)
#   bench/run-wine-registry.sh  wine-import of Wine's first-start registry and of a large one (reported)
#   bench/run-profile.sh      2,000 INI writes and the closing sync (no peer; goal 1 s)
#   bench/run-dialog-wait.sh  processor time while a dialog waits
# and says which it skipped and why. Each script's whole report goes to a log beside the
# table; every figure is a median of several runs (the scripts' own settings say how many).
# --quick makes every benchmark smaller (minutes instead of about half an hour).
# Settings in the environment:
#   BUILD_DIR   the build directory (build-bench-all in the source tree)
#   BENCH_LOGS  where the reports go (BUILD_DIR/bench-logs)
# and those of the scripts (BENCH_RUNS, BENCH_SCALE, LZ_BENCH_MIB, ...), passed on as given.
set -euo pipefail
export LC_ALL=C

QUICK=0
for argument in "$@"; do
    case $argument in
    --help | -h)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    --quick) QUICK=1 ;;
    *)
        echo "run-all.sh: unknown argument '$argument' (see --help)" >&2
        exit 2
        ;;
    esac
done

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench-all}
LOGS=${BENCH_LOGS:-$BUILD/bench-logs}
mkdir -p "$BUILD" "$LOGS"
ROWS=$LOGS/rows.tsv
: > "$ROWS"
SKIPPED=()

# --- the peers ---------------------------------------------------------------------------
# A tool, the package that brings it, the benchmarks that need it.
PEERS=("bash bash loop" "dash dash loop" "compress ncompress bunch" "uncompress ncompress bunch"
    "msexpand mscompress copy,lz" "mscompress mscompress copy,lz,dryrun" "strace strace copy"
    "mkfs.fat dosfstools dryrun" "mcopy mtools dryrun" "xorriso xorriso dryrun" "/usr/bin/time time wine-registry")
missing_packages() {
    local entry tool package
    for entry in "${PEERS[@]}"; do
        read -r tool package _ <<< "$entry"
        command -v "$tool" > /dev/null || echo "$package"
    done | sort -u
}
mapfile -t MISSING < <(missing_packages)
if [ ${#MISSING[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ] && command -v apt-get > /dev/null; then
        echo "Installing the peers ${MISSING[*]} with apt-get ..." >&2
        if ! { apt-get install -y --no-install-recommends "${MISSING[@]}" ||
            { apt-get update && apt-get install -y --no-install-recommends "${MISSING[@]}"; }; } \
            > "$LOGS/apt-get.log" 2>&1; then
            echo "run-all.sh: apt-get could not install ${MISSING[*]} (see $LOGS/apt-get.log)" >&2
        fi
    else
        echo "run-all.sh: ${MISSING[*]} missing, and not root: the benchmarks that need them are skipped" >&2
    fi
fi
# The benchmarks whose peers are still missing.
declare -A LACKING
for entry in "${PEERS[@]}"; do
    read -r tool package benches <<< "$entry"
    if ! command -v "$tool" > /dev/null; then
        for bench in ${benches//,/ }; do LACKING[$bench]+="$tool ($package) "; done
    fi
done

# --- one build ---------------------------------------------------------------------------
echo "Building in $BUILD (Release; the log is $LOGS/build.log) ..." >&2
if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSETUP_WITH_QT=ON -DSETUP_BUILD_TESTS=OFF \
        -DSETUP_BUILD_BENCH=ON &&
        cmake --build "$BUILD" -j1 --target setup-engine setup-machine demo-media bunch-tool bunch_bench lz_bench \
            registry_bench profile_bench copy_bench_files copy_stall_bench; } > "$LOGS/build.log" 2>&1; then
    tail -30 "$LOGS/build.log" >&2
    echo "run-all.sh: the build failed; the whole log is $LOGS/build.log" >&2
    exit 2
fi
export BUILD_DIR=$BUILD BENCH_PREBUILT=1 BENCH_ROWS=$ROWS

if [ "$QUICK" = 1 ]; then
    export BENCH_RUNS=${BENCH_RUNS:-5} BENCH_SCALE=${BENCH_SCALE:-0.1} BENCH_SZDD_MIB=${BENCH_SZDD_MIB:-2}
    BUNCH_ARGS=(--size 16 --members 800)
    LZ_MIB=${LZ_BENCH_MIB:-2}
else
    BUNCH_ARGS=()
    LZ_MIB=${LZ_BENCH_MIB:-8}
fi
# msexpand moves one byte per system call; a few runs over a small corpus keep it to minutes.
export LZ_BENCH_MIB=$LZ_MIB LZ_BENCH_MSEXPAND_RUNS=${LZ_BENCH_MSEXPAND_RUNS:-3}

# --- the benchmarks ----------------------------------------------------------------------
# Runs one benchmark script with its report in the log; a failure is reported, and the
# table says that its rows are missing.
run_bench() {
    local name=$1 script=$2
    shift 2
    if [ -n "${LACKING[$name]:-}" ]; then
        SKIPPED+=("$script: ${LACKING[$name]}missing")
        return
    fi
    echo "Running bench/$script (report: $LOGS/$name.log) ..." >&2
    local status=0
    "$ROOT/bench/$script" "$@" > "$LOGS/$name.log" 2> "$LOGS/$name.progress" || status=$?
    if [ "$status" -ne 0 ]; then
        tail -5 "$LOGS/$name.progress" >&2
        SKIPPED+=("$script: failed with exit code $status (see $LOGS/$name.log and $name.progress)")
    fi
}
START=$(date +%s)
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
run_bench loop run-loop.sh
run_bench bunch run-bunch.sh --rows "$ROWS" "${BUNCH_ARGS[@]}"
run_bench copy run-copy.sh
run_bench names run-names.sh
run_bench journal run-journal.sh
run_bench confine run-confine.sh
run_bench dryrun run-dry-run.sh
run_bench lz run-lz.sh
run_bench registry run-registry.sh
run_bench wine-registry run-wine-registry.sh
run_bench profile run-profile.sh
run_bench dialog run-dialog-wait.sh

# --- the table ---------------------------------------------------------------------------
echo
echo "Benchmarks on $(nproc) processors, load average $LOAD_BEFORE before and" \
    "$(cut -d' ' -f1-3 /proc/loadavg) after, $(($(date +%s) - START)) s; the machine is shared, so"
echo "figures are medians and ratios medians of run-by-run ratios. Reports: $LOGS"
echo
"$ROOT/bench/print-table.sh" < "$ROWS"
echo
echo "ratio: for a peer the peer's time over ours (above 1 we are faster), for the window its time"
echo "over headless; processor time and system calls of the copy ours over the peer's, new names the"
echo "big run's cost per file over the small one's; the loop rows compare processor time, the others"
echo "as their reports say."
if [ ${#SKIPPED[@]} -gt 0 ]; then
    echo "Skipped:"
    printf '  %s\n' "${SKIPPED[@]}"
fi
if grep -q . "$ROWS" && "$ROOT/bench/print-table.sh" < "$ROWS" | grep -q "NOT MET"; then exit 1; fi
[ ${#SKIPPED[@]} -eq 0 ]

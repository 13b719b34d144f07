# Sourced by the bench/run-*.sh scripts.
#   bench_no_arguments "$@"
# --help prints the script's opening comment; any other argument is refused (exit code 2).
#   bench_aggregates BENCH CSV [benchmark options]
# Runs a Google Benchmark program five times over and writes the aggregates (mean, median,
# deviation of each benchmark) to CSV.
#   bench_build NAME QT TARGET...
# Builds what a benchmark needs in Release.
# NAME names the log (BUILD/build-NAME.log) and the messages, QT is ON or OFF. Nothing is
# built when BENCH_PREBUILT=1 (bench/run-all.sh has built everything already). On a failed
# build the end of the log goes to standard error and the script ends with exit code 2.
# Expects ROOT (the source tree) and BUILD (the build directory) to be set.
#   bench_work_directory NAME
# Makes WORK, a directory of the script's own below TMPDIR that goes when the script ends (an
# interrupt ends it with exit code 130), and LOG, the runs' log in it.
#   fail MESSAGE
# The message and the last lines of LOG on standard error, then exit code 1.
#   bench_scaled N [SMALLEST]
# N times BENCH_SCALE (1 when unset), whole, at least SMALLEST (1).
#   bench_copy_media FILES_TOOL MEDIA BYTES FILES
# Writes FILES files of BYTES bytes together below MEDIA/tree (with bench/copy's
# copy_bench_files, FILES_TOOL) and MEDIA/copy.dat, a script that copies each of them to its
# name below C:\App (copy ... docopies).
bench_no_arguments() {
    if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
    fi
    if [ $# -ne 0 ]; then
        echo "$(basename "$0"): no arguments are taken (see --help)" >&2
        exit 2
    fi
}

bench_work_directory() {
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/$1-bench.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
    trap 'exit 130' INT TERM
    LOG=$WORK/runs.log
}

fail() {
    echo "$(basename "$0"): $*" >&2
    if [ -s "${LOG:-}" ]; then
        echo "--- the last lines of the runs' output:" >&2
        tail -15 "$LOG" >&2
    fi
    exit 1
}

bench_scaled() {
    awk -v n="$1" -v s="${BENCH_SCALE:-1}" -v least="${2:-1}" 'BEGIN { v = int(n * s); print (v < least ? least : v) }'
}

bench_aggregates() {
    local bench=$1 csv=$2
    shift 2
    "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_out="$csv" \
        --benchmark_out_format=csv "$@"
}

bench_build() {
    local name=$1 qt=$2
    shift 2
    [ "${BENCH_PREBUILT:-0}" = 1 ] && return 0
    echo "Building $* in $BUILD ..." >&2
    mkdir -p "$BUILD"
    local log=$BUILD/build-$name.log
    if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSETUP_WITH_QT="$qt" -DSETUP_BUILD_TESTS=OFF \
            -DSETUP_BUILD_BENCH=ON && cmake --build "$BUILD" --target "$@" -j1; } > "$log" 2>&1; then
        tail -30 "$log" >&2
        echo "run-$name.sh: the build failed; the whole log is $log" >&2
        exit 2
    fi
}

bench_copy_media() {
    local tool=$1 media=$2 bytes=$3 files=$4 file
    echo "Writing $files files of $bytes bytes together ..." >&2
    "$tool" tree "$media/tree" "$bytes" "$files"
    local -a list
    mapfile -t list < <(cd "$media" && find tree -type f | sort)
    {
        echo "set DST 'C:\\App'"
        for file in "${list[@]//\//\\}"; do printf "copy '%s' 'C:\\\\App\\\\%s'\n" "$file" "$file"; done
        echo "docopies"
        echo "exit"
    } > "$media/copy.dat"
}

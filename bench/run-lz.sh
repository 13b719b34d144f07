#!/bin/bash
# Times SZDD expansion side by side: lz_bench (LZOpenFileA, LZCopy, LZClose over libmspack) against Debian's
# msexpand, on the same corpus of about 64 MiB compressed by mscompress; prints the times and the ratio.
#   bench/run-lz.sh
# Settings in the environment: LZ_BENCH_MIB (corpus size, 64), LZ_BENCH_RUNS (runs of lz_bench, 5),
# LZ_BENCH_MSEXPAND_RUNS (runs of msexpand, 1). mscompress and msexpand move one byte per system call:
# compressing the corpus takes minutes (it is kept in the build directory for the next run), and one
# msexpand run over 64 MiB takes minutes as well. BUILD_DIR is the build directory (build-bench
# in the source tree); BENCH_PREBUILT=1 when it is built already (bench/run-all.sh); BENCH_ROWS a
# file to which the result is appended as a table row (tab-separated).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
MIB=${LZ_BENCH_MIB:-64}
RUNS=${LZ_BENCH_RUNS:-5}
MSEXPAND_RUNS=${LZ_BENCH_MSEXPAND_RUNS:-1}
for tool in mscompress msexpand; do
    if ! command -v "$tool" > /dev/null; then
        echo "run-lz.sh: $tool is missing: apt-get install mscompress" >&2
        exit 2
    fi
done
. "$ROOT/bench/common.sh"
bench_build lz OFF lz_bench
BENCH=$BUILD/bench/lz_bench
DATA=$BUILD/lz-data/$MIB
if [ ! -f "$DATA/complete" ]; then
    echo "Writing a corpus of $MIB MiB and compressing it with mscompress (minutes) ..." >&2
    rm -rf "$DATA"
    mkdir -p "$DATA/szdd"
    "$BENCH" corpus "$DATA/corpus" "$MIB"
    for file in "$DATA"/corpus/*; do ln -s "$file" "$DATA/szdd/$(basename "$file")"; done
    (cd "$DATA/szdd" && ls | xargs -P "$(nproc)" -n 1 mscompress && find . -type l -delete)
    touch "$DATA/complete"
fi
FILES=("$DATA"/szdd/*_)
COMPRESSED=$(du -cb "${FILES[@]}" | tail -1 | cut -f1)

# Wall, user and system seconds of one run of a command, as bash's time reports them.
TIMEFORMAT='%3R %3U %3S'
time_once() { { time "$@" > /dev/null 2>&1 ; } 2>&1; }

expand_ours() {
    rm -rf "$DATA/ours" && mkdir "$DATA/ours"
    "$BENCH" expand "$DATA/ours" "${FILES[@]}"
}
expand_msexpand() {
    rm -rf "$DATA/msexpand" && mkdir "$DATA/msexpand"
    for file in "${FILES[@]}"; do
        name=$(basename "$file")
        msexpand < "$file" > "$DATA/msexpand/${name%_}"
    done
}
check() {
    for file in "$DATA"/corpus/*; do
        if ! cmp -s "$file" "$DATA/$1/$(basename "$file")"; then
            echo "run-lz.sh: $1 expanded $(basename "$file") wrongly" >&2
            exit 1
        fi
    done
}

# The median of the lines of wall seconds on standard input, with the CPU seconds of that run.
median() { sort -n | awk '{ line[NR] = $0 } END { split(line[int((NR + 1) / 2)], f, " "); printf "%.3f %.3f\n", f[1], f[2] + f[3] }'; }

expand_ours > /dev/null 2>&1  # warm-up: the corpus in the page cache
ours=$(for _ in $(seq "$RUNS"); do time_once expand_ours; done | median)
check ours
echo "lz_bench: $RUNS runs; msexpand: $MSEXPAND_RUNS run(s) of minutes each ..." >&2
theirs=$(for _ in $(seq "$MSEXPAND_RUNS"); do time_once expand_msexpand; done | median)
check msexpand

read -r ours_wall ours_cpu <<< "$ours"
read -r theirs_wall theirs_cpu <<< "$theirs"
echo "corpus: $MIB MiB in ${#FILES[@]} SZDD files of $COMPRESSED bytes (mscompress); both outputs byte for byte equal to it"
awk -v ow="$ours_wall" -v oc="$ours_cpu" -v tw="$theirs_wall" -v tc="$theirs_cpu" -v mib="$MIB" 'BEGIN {
    printf "%-10s %10s %10s %12s\n", "", "wall s", "cpu s", "MiB/s (wall)"
    printf "%-10s %10.3f %10.3f %12.1f\n", "lz_bench", ow, oc, mib / ow
    printf "%-10s %10.3f %10.3f %12.1f\n", "msexpand", tw, tc, mib / tw
    printf "msexpand / lz_bench: %.1fx wall, %.1fx cpu (medians)\n", tw / ow, tc / (oc > 0 ? oc : 0.001)
}'
if [ -n "${BENCH_ROWS:-}" ]; then
    awk -v ow="$ours_wall" -v tw="$theirs_wall" -v mib="$MIB" 'BEGIN {
        printf "SZDD expansion, lz_bench (%s MiB)\t%.1f MiB/s\t%.1f MiB/s (msexpand)\t%.4f\t>= 1\n", mib, mib / ow,
            mib / tw, tw / ow
    }' >> "$BENCH_ROWS"
fi

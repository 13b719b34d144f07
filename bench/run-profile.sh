#!/bin/bash
# Builds and runs the profile benchmark: 2,000 INI writes as a script makes them, each
# replacing the whole file, and the sync that ends the run (goal: at most 1 s in all).
#   bench/run-profile.sh [benchmark options]     (--help lists them)
# Settings in the environment: BUILD_DIR (build-bench in the source tree); BENCH_PREBUILT=1
# when BUILD_DIR is built already (bench/run-all.sh); BENCH_ROWS, a file to which the
# median of five repetitions is appended as a table row (tab-separated).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
. "$ROOT/bench/common.sh"
bench_build profile OFF profile_bench
BENCH=$BUILD/bench/profile/profile_bench
if [ -z "${BENCH_ROWS:-}" ]; then exec "$BENCH" "$@"; fi

CSV=$(mktemp)
trap 'rm -f "$CSV"' EXIT
bench_aggregates "$BENCH" "$CSV" "$@"
# The median row: name,iterations,real_time,... in milliseconds.
awk -F, '$1 ~ /_median"?$/ { printf "profile: 2,000 INI writes and the closing sync (ms)\t%.1f ms\t-\t-\t<= 1000\n", $3 }' \
    "$CSV" >> "$BENCH_ROWS"

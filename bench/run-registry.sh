#!/bin/bash
# Builds and runs the registry benchmark: 10,000 values written as a script writes them.
#   bench/run-registry.sh [benchmark options]     (--help lists them)
# Settings in the environment: BUILD_DIR (build-bench in the source tree); BENCH_PREBUILT=1
# when BUILD_DIR is built already (bench/run-all.sh); BENCH_ROWS, a file to which the
# medians of five repetitions are appended as table rows (tab-separated).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
. "$ROOT/bench/common.sh"
bench_build registry OFF registry_bench
BENCH=$BUILD/bench/registry/registry_bench
if [ -z "${BENCH_ROWS:-}" ]; then exec "$BENCH" "$@"; fi

CSV=$(mktemp)
trap 'rm -f "$CSV"' EXIT
bench_aggregates "$BENCH" "$CSV" "$@"
# The median rows: name,iterations,real_time,cpu_time,time_unit,... (milliseconds here); a
# name such as "ScriptStyleWrites/iterations:3_median" is the function's up to any "/".
awk -F, '
    $1 ~ /_median"?$/ {
        name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/\/.*/, "", name)
        real[name] = $3; unit[name] = $5
    }
    END {
        what["ScriptStyleWrites"] = "registry: 10,000 values as regsetvalue writes them"
        what["WritesThroughOneOpenKey"] = "  the same through one open key"
        what["ReadsOfTenThousandValues"] = "  reading the 10,000 values back"
        for (name in what) if (name in real)
            printf "%s\t%.1f %s\t-\t-\t-\n", what[name], real[name], unit[name]
    }' "$CSV" | sort -r >> "$BENCH_ROWS"

#!/bin/bash
# Builds and runs the registry benchmark: 10,000 values written as a script writes them.
#   bench/run-registry.sh [benchmark options]     (--help lists them)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
mkdir -p "$BUILD"
if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DSETUP_WITH_QT=OFF -DSETUP_BUILD_TESTS=OFF \
        -DSETUP_BUILD_BENCH=ON && cmake --build "$BUILD" --target registry_bench -j1; } > "$BUILD/build-registry.log" 2>&1; then
    tail -30 "$BUILD/build-registry.log" >&2
    echo "run-registry.sh: the build failed; the whole log is $BUILD/build-registry.log" >&2
    exit 2
fi
exec "$BUILD/bench/registry/registry_bench" "$@"

#!/bin/bash
# Builds and runs the bunch benchmarks: LZW decoding and encoding against ncompress's
# uncompress and compress, and one member out of a big archive against all of it.
#   bench/run-bunch.sh [bunch_bench options]     (--help lists them)
# Needs the ncompress package (compress, uncompress) and about 1.2 GiB in the build
# directory for the big archive, which is removed afterwards.
# Settings in the environment: BUILD_DIR (build-bench in the source tree); BENCH_PREBUILT=1
# when BUILD_DIR is built already (bench/run-all.sh), so that it is not configured again.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
if ! command -v compress > /dev/null || ! command -v uncompress > /dev/null; then
    echo "run-bunch.sh: compress and uncompress are missing: apt-get install ncompress" >&2
    exit 2
fi
. "$ROOT/bench/common.sh"
bench_build bunch OFF bunch_bench
exec "$BUILD/bench/bunch_bench" --work "$BUILD/bench-data" "$@"

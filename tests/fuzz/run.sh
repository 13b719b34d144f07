#!/bin/bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each in turn for the given seconds (default 60):
#   tests/fuzz/run.sh [seconds] [target...]      targets: lzw reader roundtrip script winereg fat
# The fat target walks and reads FAT disk images (platform/diskimage/FatImage.cpp), built with CMake.
# The winereg target reads Wine's registry files (platform/registry/WineRegistryParser.cpp).
# The script target runs mutated installation scripts through the whole engine, headless;
# it is built with CMake (every library instrumented) in tests/fuzz/build/engine.
# Corpora grow in tests/fuzz/build/corpus-<target>; findings are written to
# tests/fuzz/build/findings/ and make the script exit 1.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$HERE/build}
SECONDS_PER_TARGET=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(lzw reader roundtrip script winereg fat)
CXX=${CXX_FUZZ:-clang++}
if ! command -v "$CXX" > /dev/null; then
    echo "run.sh: $CXX is missing: apt-get install clang" >&2
    exit 2
fi
mkdir -p "$BUILD/findings"
LIB="$ROOT/install/bunch"
# Member names are compared without regard to case by the kernel's Windows text functions.
SOURCES=("$LIB/Lzw.cpp" "$LIB/LzwEncoder.cpp" "$LIB/MemberHeader.cpp" "$LIB/BunchRec.cpp" "$LIB/BunchWriter.cpp"
         "$LIB/MemoryArchiveFile.cpp" "$ROOT/platform/kernel/CharCase.cpp" "$ROOT/platform/kernel/WindowsName.cpp")
FLAGS=(-std=c++20 -O1 -g -I"$ROOT" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

"$CXX" -std=c++20 -O1 -I"$ROOT" "$HERE/MakeSeeds.cpp" "${SOURCES[@]}" -o "$BUILD/make-seeds"
"$BUILD/make-seeds" "$BUILD/seeds"
mkdir -p "$BUILD/seeds/winereg" && cp "$HERE"/seeds-winereg/* "$BUILD/seeds/winereg/"

# The engine's targets, built by CMake; the seeds of the script target are the example scripts.
build_engine_target() {
    local target=$1
    echo "== building fuzz-$target (the engine with the sanitizers; log: $BUILD/engine-build.log)"
    if ! { cmake -S "$ROOT" -B "$BUILD/engine" -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DSETUP_WITH_QT=OFF -DSETUP_BUILD_TESTS=OFF -DSETUP_BUILD_FUZZ=ON &&
            cmake --build "$BUILD/engine" --target "fuzz_$target" -j"$(nproc)"; } > "$BUILD/engine-build.log" 2>&1; then
        tail -20 "$BUILD/engine-build.log" >&2
        exit 2
    fi
    cp "$BUILD/engine/tests/fuzz/fuzz_$target" "$BUILD/fuzz-$target"
    mkdir -p "$BUILD/seeds/script"
    find "$ROOT/examples" -name setup.dat | while read -r script; do
        cp "$script" "$BUILD/seeds/script/$(echo "$script" | md5sum | cut -c1-12)"
    done
    # The FAT target starts from small disks made by the system's tools: files, a
    # directory, a long name and a label.
    if [ "$target" = fat ] && command -v mkfs.fat > /dev/null && command -v mcopy > /dev/null; then
        mkdir -p "$BUILD/seeds/fat"
        local seed="$BUILD/seeds/fat/small.img" content="$BUILD/seeds/fat-content"
        rm -rf "$seed" "$content" && mkdir -p "$content/sub"
        echo one > "$content/ONE.TXT" && echo "a long name" > "$content/Long File Name.txt"
        head -c 3000 /dev/zero | tr '\0' x > "$content/sub/BIG.BIN"
        mkfs.fat -C -n SEED -S 512 -s 1 -r 16 "$seed" 64 > /dev/null && mcopy -s -i "$seed" "$content"/* ::/
        rm -rf "$content"
    fi
}

declare -A FILE=([lzw]=FuzzLzw.cpp [reader]=FuzzReader.cpp [roundtrip]=FuzzRoundTrip.cpp [winereg]=FuzzWineRegistry.cpp)
declare -A TARGET_SOURCES=([winereg]="$ROOT/platform/registry/WineRegistryParser.cpp $ROOT/platform/registry/WineRegistryWriter.cpp")
declare -A ENGINE_TARGET=([script]=1 [fat]=1)
declare -A MAXLEN=([lzw]=20000 [reader]=40000 [roundtrip]=8192 [script]=8192 [fat]=70000 [winereg]=8192)
# The engine's messages would drown libFuzzer's report; its own output stays.
declare -A EXTRA=([script]=-close_fd_mask=2)
status=0
for target in "${TARGETS[@]}"; do
    if [ -n "${ENGINE_TARGET[$target]:-}" ]; then
        build_engine_target "$target"
    else
        [ -n "${FILE[$target]:-}" ] || { echo "run.sh: unknown target $target" >&2; exit 2; }
        echo "== building fuzz-$target"
        if [ -n "${TARGET_SOURCES[$target]:-}" ]; then
            # shellcheck disable=SC2086 # a list of paths without blanks
            "$CXX" "${FLAGS[@]}" "$HERE/${FILE[$target]}" ${TARGET_SOURCES[$target]} -o "$BUILD/fuzz-$target"
        else
            "$CXX" "${FLAGS[@]}" "$HERE/${FILE[$target]}" "${SOURCES[@]}" -o "$BUILD/fuzz-$target"
        fi
    fi
    mkdir -p "$BUILD/corpus-$target"
    echo "== running fuzz-$target for $SECONDS_PER_TARGET s"
    if ! "$BUILD/fuzz-$target" "$BUILD/corpus-$target" "$BUILD/seeds/$target" \
        -max_total_time="$SECONDS_PER_TARGET" -max_len="${MAXLEN[$target]}" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$BUILD/findings/$target-" -print_final_stats=1 ${EXTRA[$target]:-} \
        2> "$BUILD/fuzz-$target.log"; then
        status=1
        echo "== fuzz-$target found a problem: see $BUILD/fuzz-$target.log and $BUILD/findings/"
    fi
    grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|stat::new_units_added)" \
        "$BUILD/fuzz-$target.log" || tail -5 "$BUILD/fuzz-$target.log"
    grep -E "cov: [0-9]+" "$BUILD/fuzz-$target.log" | tail -1
done
exit $status

#!/bin/bash
# The interpreter's speed side by side: a counting loop of 200,000 iterations (eval, if,
# goto and a variable of five letters) run by setup-engine headless, by bash and by dash
# (the same loop with $((...)) and a test), and by setup-engine in the window (Qt,
# offscreen) against headless. Every command runs once untimed first (the engine's result
# is checked then), then the timed runs alternate between the commands.
#   bench/run-loop.sh [--help]
# Ratios compare processor time (user and system): the machine is shared, and waiting
# for a processor that others hold would count in wall time. The window row subtracts
# each interface's start and end (the median of an empty script's runs), so that it
# compares the loops; the whole runs are printed as well.
# Settings in the environment:
#   BENCH_RUNS      timed runs of each command (7)
#   BENCH_LOOPS     iterations of the loop (200000)
#   BUILD_DIR       the build directory (build-bench-qt in the source tree)
#   BENCH_PREBUILT  1: BUILD_DIR is built already (bench/run-all.sh), do not configure it
#   BENCH_ROWS      a file to which the table's rows are appended, tab-separated
# Needs cmake, Qt 6, bash and dash.
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/bench/common.sh"
bench_no_arguments "$@"
BUILD=${BUILD_DIR:-$ROOT/build-bench-qt}
RUNS=${BENCH_RUNS:-7}
LOOPS=${BENCH_LOOPS:-200000}
for tool in bash dash; do
    if ! command -v "$tool" > /dev/null; then
        echo "run-loop.sh: $tool is missing: apt-get install $tool" >&2
        exit 2
    fi
done
bench_build loop ON setup-engine
ENGINE=$BUILD/app/setup-engine

bench_work_directory loop
mkdir -p "$WORK/media" "$WORK/xdg"
chmod 700 "$WORK/xdg"
export XDG_RUNTIME_DIR=$WORK/xdg

# The script ends with an unknown command (exit code 1) unless the loop counted right.
cat > "$WORK/media/loop.dat" << EOF
set COUNT 0
:loop
eval COUNT COUNT 1 +
if $LOOPS COUNT < then goto loop
if COUNT $LOOPS != then wrong_count
exit
EOF
echo "exit" > "$WORK/media/empty.dat"
cat > "$WORK/loop.sh" << EOF
count=0
while :; do
    count=\$((count + 1))
    if [ "\$count" -lt $LOOPS ]; then continue; fi
    break
done
[ "\$count" -eq $LOOPS ]
EOF

engine() {
    QT_QPA_PLATFORM=offscreen "$ENGINE" --machine="$WORK/machine" --media="$WORK/media" --ui="$1" "$2"
}

# Runs a command once, timed. Sets WALL and CPU (user and system together), in seconds.
time_run() {
    local TIMEFORMAT='%3R %3U %3S' status=0 user system
    { time "$@" > "$WORK/out" 2>&1; } 2> "$WORK/time" || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$WORK/out" >&2
        echo "run-loop.sh: $* ended with exit code $status" >&2
        exit 1
    fi
    read -r WALL user system < "$WORK/time"
    CPU=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }

COMMANDS=(headless bash dash gui headless_empty gui_empty)
run_command() {
    case $1 in
    headless) time_run engine headless loop.dat ;;
    gui) time_run engine gui loop.dat ;;
    headless_empty) time_run engine headless empty.dat ;;
    gui_empty) time_run engine gui empty.dat ;;
    *) time_run "$1" "$WORK/loop.sh" ;;
    esac
}

echo "Counting loop of $LOOPS iterations: warm-up runs ..." >&2
for command in "${COMMANDS[@]}"; do run_command "$command"; done
declare -A CPUS WALLS
BASH_RATIOS=() DASH_RATIOS=()
for run in $(seq "$RUNS"); do
    echo "Counting loop: timed run $run of $RUNS ..." >&2
    for command in "${COMMANDS[@]}"; do
        run_command "$command"
        CPUS[$command]+="$CPU "
        WALLS[$command]+="$WALL "
        declare "LAST_$command=$CPU"
    done
    BASH_RATIOS+=("$(ratio "$LAST_bash" "$LAST_headless")")
    DASH_RATIOS+=("$(ratio "$LAST_dash" "$LAST_headless")")
done

declare -A CPU_MEDIAN WALL_MEDIAN
for command in "${COMMANDS[@]}"; do
    # shellcheck disable=SC2086  # the lists are words
    CPU_MEDIAN[$command]=$(median ${CPUS[$command]})
    # shellcheck disable=SC2086
    WALL_MEDIAN[$command]=$(median ${WALLS[$command]})
done
LOOP_HEADLESS=$(awk -v a="${CPU_MEDIAN[headless]}" -v b="${CPU_MEDIAN[headless_empty]}" 'BEGIN { printf "%.3f", a - b }')
LOOP_GUI=$(awk -v a="${CPU_MEDIAN[gui]}" -v b="${CPU_MEDIAN[gui_empty]}" 'BEGIN { printf "%.3f", a - b }')

echo
echo "Counting loop of $LOOPS iterations, $RUNS timed runs each, medians in seconds (processor time / wall):"
for command in "${COMMANDS[@]}"; do
    printf '  %-16s %7.3f / %7.3f   runs: %s\n' "$command" "${CPU_MEDIAN[$command]}" "${WALL_MEDIAN[$command]}" \
        "${CPUS[$command]}"
done
printf '  the loop alone (start and end subtracted): headless %.3f s, window %.3f s\n' "$LOOP_HEADLESS" "$LOOP_GUI"
printf '  whole runs, window / headless: %.2fx processor time, %.2fx wall\n' \
    "$(ratio "${CPU_MEDIAN[gui]}" "${CPU_MEDIAN[headless]}")" "$(ratio "${WALL_MEDIAN[gui]}" "${WALL_MEDIAN[headless]}")"
echo

ROWS=$WORK/rows
{
    printf '%s\t%s\t%s\t%s\t%s\n' "counting loop ($LOOPS), headless" "${CPU_MEDIAN[headless]} s" \
        "${CPU_MEDIAN[bash]} s (bash)" "$(median "${BASH_RATIOS[@]}")" ">= 3"
    printf '%s\t%s\t%s\t%s\t%s\n' "the same against dash" "${CPU_MEDIAN[headless]} s" \
        "${CPU_MEDIAN[dash]} s (dash)" "$(median "${DASH_RATIOS[@]}")" "> 1"
    printf '%s\t%s\t%s\t%s\t%s\n' "the same in the window, loop alone" "$LOOP_GUI s" "$LOOP_HEADLESS s (headless)" \
        "$(ratio "$LOOP_GUI" "$LOOP_HEADLESS")" "<= 1.2"
    printf '%s\t%s\t%s\t%s\t%s\n' "  whole runs, start-up included" "${CPU_MEDIAN[gui]} s" \
        "${CPU_MEDIAN[headless]} s (headless)" "$(ratio "${CPU_MEDIAN[gui]}" "${CPU_MEDIAN[headless]}")" "-"
} > "$ROWS"
[ -z "${BENCH_ROWS:-}" ] || cat "$ROWS" >> "$BENCH_ROWS"
"$ROOT/bench/print-table.sh" < "$ROWS"
echo "(ratios of processor time, medians: against bash and dash their time over ours, above 1 we are"
echo " faster; in the window its time over headless, at most 1.2 asked)"

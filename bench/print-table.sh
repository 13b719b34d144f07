#!/bin/bash
# Prints the benchmark rows on standard input as one table with a verdict per row.
#   bench/print-table.sh < ROWS
# A row is five tab-separated fields: measure, ours, peer, ratio, goal. The goal is
# ">= N", "> N", "<= N" or "-" (reported, no goal); it applies to the ratio, or to the
# number that begins "ours" when the ratio is "-".
set -euo pipefail
export LC_ALL=C
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
fi
awk -F'\t' '
    function verdict(value, goal,   bound) {
        if (goal == "-" || goal == "") return "reported"
        if (value == "" || value !~ /^[-+0-9.]/) return "no figure"
        if (goal ~ /^>=/) { bound = substr(goal, 3) + 0; return value + 0 >= bound ? "met" : "NOT MET" }
        if (goal ~ /^<=/) { bound = substr(goal, 3) + 0; return value + 0 <= bound ? "met" : "NOT MET" }
        if (goal ~ /^>/) { bound = substr(goal, 2) + 0; return value + 0 > bound ? "met" : "NOT MET" }
        if (goal ~ /^</) { bound = substr(goal, 2) + 0; return value + 0 < bound ? "met" : "NOT MET" }
        return "?"
    }
    BEGIN { printf "%-50s %-16s %-28s %-8s %-8s %s\n", "measure", "ours", "peer", "ratio", "goal", "result" }
    NF >= 5 {
        byRatio = $4 != "-"
        value = byRatio ? $4 : $2
        ratio = byRatio ? sprintf("%.2fx", $4) : "-"
        goal = $5 == "-" ? "-" : ($5 (byRatio ? "x" : ""))
        printf "%-50s %-16s %-28s %-8s %-8s %s\n", $1, $2, $3, ratio, goal, verdict(value, $5)
    }'

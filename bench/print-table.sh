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
# Columns are as wide as their longest cell.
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
    function keep(row, column, text) {
        cell[row, column] = text
        if (length(text) > width[column]) width[column] = length(text)
    }
    BEGIN {
        split("measure ours peer ratio goal result", heading, " ")
        for (c = 1; c <= 6; c++) keep(0, c, heading[c])
    }
    NF >= 5 {
        byRatio = $4 != "-"
        value = byRatio ? $4 : $2
        keep(++rows, 1, $1)
        keep(rows, 2, $2)
        keep(rows, 3, $3)
        keep(rows, 4, byRatio ? sprintf("%.2fx", $4) : "-")
        keep(rows, 5, $5 == "-" ? "-" : ($5 (byRatio ? "x" : "")))
        keep(rows, 6, verdict(value, $5))
    }
    END {
        for (r = 0; r <= rows; r++) {
            for (c = 1; c < 6; c++) printf "%-*s ", width[c], cell[r, c]
            print cell[r, 6]
        }
    }'

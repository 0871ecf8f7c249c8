#!/bin/sh
# How the attempts that run on every processor (the rows of `stationbench
# attempts` whose threads are "all") scale with the processors they may run
# on: each with the affinity mask cut by taskset to the first 1, 2, 4, ...
# processors and to all of them, beside the read-limit probe (in place and by
# offset) on the same processors, on one file cached whole, in each
# page-cache state. On each count one `benchmark --order interleaved
# --page-cache STATE` of those attempts (RUNS runs each, one warm-up), which
# puts the file in the state first, and the probe RUNS times each way after
# it; every figure is the tool's median and every ratio one of medians.
# Prints the processor count and model, how the page cache held the file
# before and after, and per state a table (seconds, GB/s, speed-up over one
# processor, efficiency, the ratio to the read limit, the faster probe, the
# speed-up over the attempt it is measured against, whether the result line
# is Attempt 01's, and the page cache as the runs began), and draws a PNG
# chart of each state with gnuplot when it is installed.
#
#   benchmarks/attempts_scaling.sh [LINES | FILE] [RUNS] [OUT]
#
# LINES: make (once) and use a file of that many lines in
#        ${TMPDIR:-/tmp}/stationbench-bench-LINES (default 100000000). FILE: use
#        an existing measurements file instead (read only). RUNS: default 3.
#        OUT: folder for scaling-STATE.tsv, scaling-STATE.png and the exports
#        (scaling-STATE-COUNT.json; default ${TMPDIR:-/tmp}/stationbench-scaling),
#        outside the source tree.
# PAGE_CACHE: the states, one after the other (default "large small"; as-is
# also).
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
source=${1:-100000000}
runs=${2:-3}
out=${3:-${TMPDIR:-/tmp}/stationbench-scaling}
bench_page_cache_modes

command -v taskset >/dev/null 2>&1 || { echo "needs taskset (util-linux)" >&2; exit 1; }

bench_build stationbench_read_limit_probe stationbench_page_cache_state
probe=$(bench_program stationbench_read_limit_probe)

out=$(realpath -m "$out")
bench_outside_source_tree "$out" "OUT"
mkdir -p "$out"
bench_input "$source"

work=$(mktemp -d "${TMPDIR:-/tmp}/stationbench-scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_attempts "$work/attempts.tsv"
measured=$(bench_attempts_where threads all "$work/attempts.tsv" | paste -sd, -)
if [ -z "$measured" ]; then
    echo "the tool holds no attempt that runs on every processor" >&2
    exit 1
fi
measured_labels=$(bench_attempt_labels "$measured" "$work/attempts.tsv")

# The processors this script may run on, in the order taskset numbers them.
cpus=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | while IFS=- read -r low high; do
    seq "$low" "${high:-$low}"
done | tr '\n' ' ')
processors=$(echo $cpus | wc -w)
first_cpus() { echo $cpus | tr ' ' '\n' | head -n "$1" | paste -sd, -; }
counts=""
count=1
while [ "$count" -lt "$processors" ]; do
    counts="$counts $count"
    count=$((count * 2))
done
counts="$counts $processors"

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "processors: $processors in this script's affinity mask (model: ${model:-unknown});" \
     "$measured_labels and the probe on$counts of them"
if [ "$processors" -le 2 ]; then echo "only $processors processors: the chart has $processors points a line"; fi
echo "file: $file, $bytes bytes; $runs runs each, interleaved; page cache: $modes"
cat "$file" > /dev/null
"$tool" verify --file "$file" > "$work/verify.txt" || true

for mode in $modes; do
    echo
    echo "== page cache: $(bench_page_cache_title "$mode")"
    page_cache_state "before the runs" "$file"
    # One argument per count for the table, in the positional parameters: the
    # page cache's shares hold spaces.
    set --
    for count in $counts; do
        cut=$(first_cpus "$count")
        export_file="$out/scaling-$mode-$count.json"
        bench_pin="taskset -c $cut"
        bench_note="on $count: "
        bench_benchmark "$export_file" --attempts "$measured" --order interleaved --runs "$runs" --warmups 1 \
            --page-cache "$mode"
        bench_probe_runs "$runs" "$probe"
        set -- "$@" "$count:$export_file:$in_place:$by_offset:$(page_cache_shares "$file")"
    done
    after_state=$(page_cache_state "after the runs" "$file")
    echo "$after_state"

    tsv="$out/scaling-$mode.tsv"
    python3 "$repo/benchmarks/bench_report.py" scaling "$work/attempts.tsv" "$work/verify.txt" "$bytes" "$@" > "$tsv"

    printf '%-12s %7s %9s %9s %7s %9s %10s %9s  %-4s  %-15s  %s\n' "" threads "best s" "median s" "GB/s" speed-up \
        efficiency "vs limit" line "page cache" "vs the one it is measured against"
    awk -F'\t' '!/^#/ {
        printf "%-12s %7d %9.4f %9.4f %7.2f %8.2fx %9.0f%% %9s  %-4s  %-15s  %s\n", $1, $2, $3, $4, $5, $6, $7 * 100,
               $8 == "-" ? "-" : $8 "x", $9, $11, $10 }' "$tsv"
    echo "Seconds: the tool's median and the best of $runs runs; GB/s of the median. speed-up: its median on one"
    echo "processor over that on these, and efficiency that over the processors; vs limit: its median over the read"
    echo "limit, the faster probe's on the same processors (probe: in place, probe pread: by offset); vs the one it"
    echo "is measured against: that attempt's median over its own, on the same processors. line: yes when"
    echo "\`stationbench verify\` found its result line the same as Attempt 01's. page cache: the share of the file"
    echo "cached / of that in large folios, the least as the attempt's runs began (the probes': after their runs)."
    echo "table: $tsv"

    if command -v gnuplot >/dev/null 2>&1; then
        png="$out/scaling-$mode.png"
        subtitle=$(printf '%s\n' "$after_state" |
            sed -n 's/.*page cache: \([^ ]*\) of the file cached.*in large folios: \([^ ]*\).*/\1 cached, \2 of it in large folios/p')
        "$repo/benchmarks/scaling_chart.sh" "$tsv" "$png" \
            "$measured_labels against the read limit on ${model:-this processor}: $((bytes / 1000000)) MB, median of $runs runs" \
            "page cache: $(bench_page_cache_title "$mode"); after the runs $subtitle"
        echo "chart: $png"
    else
        echo "no gnuplot: no chart"
    fi
done

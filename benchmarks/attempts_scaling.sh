#!/bin/sh
# How the attempts that run on every processor (the rows of `stationbench
# attempts` whose threads are "all") scale with the processors they may run
# on: each with the affinity mask cut by taskset to the first 1, 2, 4, ...
# processors and to all of them, beside the read-limit probe on the same
# processors, on one file with a warm page cache. On each count one
# `benchmark --order interleaved` of those attempts (RUNS runs each, one
# warm-up) and the probe RUNS times; every figure is the tool's median and
# every ratio one of medians. Prints the processor count and model, how the
# page cache held the file before and after, and a table (seconds, GB/s,
# speed-up over one processor, efficiency, the ratio to the probe, the
# speed-up over the attempt it is measured against, and whether the result
# line is Attempt 01's), and draws a PNG chart with gnuplot when it is
# installed.
#
#   benchmarks/attempts_scaling.sh [LINES | FILE] [RUNS] [OUT]
#
# LINES: make (once) and use a file of that many lines in
#        ${TMPDIR:-/tmp}/stationbench-bench-LINES (default 100000000). FILE: use
#        an existing measurements file instead (read only). RUNS: default 3.
#        OUT: folder for scaling.tsv, scaling.png and the exports
#        (scaling-COUNT.json; default ${TMPDIR:-/tmp}/stationbench-scaling),
#        outside the source tree.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
source=${1:-100000000}
runs=${2:-3}
out=${3:-${TMPDIR:-/tmp}/stationbench-scaling}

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
measured_labels=$(for index in $(echo "$measured" | tr , ' '); do bench_attempt_label "$index" "$work/attempts.tsv"; done |
    paste -sd, - | sed 's/,/, /g')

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
echo "file: $file, $bytes bytes; $runs runs each, interleaved, page cache warmed first"
cat "$file" > /dev/null
"$tool" verify --file "$file" > "$work/verify.txt" || true
before_state=$(page_cache_state "before the runs" "$file")
echo "$before_state"

measured_counts=""
for count in $counts; do
    cut=$(first_cpus "$count")
    probes=""
    run=0
    while [ "$run" -lt "$runs" ]; do
        probes="$probes${probes:+,}$(taskset -c "$cut" "$probe" "$file" | sed -n 's/^probe: \([0-9.]*\) s,.*/\1/p')"
        run=$((run + 1))
    done
    taskset -c "$cut" "$tool" benchmark --attempts "$measured" --order interleaved --runs "$runs" --warmups 1 \
        --file "$file" --export-json "$out/scaling-$count.json" >/dev/null
    measured_counts="$measured_counts $count:$out/scaling-$count.json:$probes"
done
page_cache_state "after the runs" "$file"

tsv="$out/scaling.tsv"
python3 "$repo/benchmarks/bench_report.py" scaling "$work/attempts.tsv" "$work/verify.txt" "$bytes" $measured_counts > "$tsv"

printf '%-12s %7s %9s %9s %7s %9s %10s %9s  %-4s  %s\n' "" threads "best s" "median s" "GB/s" speed-up efficiency \
    "vs probe" line "vs the one it is measured against"
awk -F'\t' '!/^#/ {
    printf "%-12s %7d %9.4f %9.4f %7.2f %8.2fx %9.0f%% %9s  %-4s  %s\n", $1, $2, $3, $4, $5, $6, $7 * 100,
           $8 == "-" ? "-" : $8 "x", $9, $10 }' "$tsv"
echo "Seconds: the tool's median and the best of $runs runs; GB/s of the median. speed-up: its median on one processor"
echo "over that on these, and efficiency that over the processors; vs probe: its median over the probe's on the"
echo "same processors; vs the one it is measured against: that attempt's median over its own, on the same"
echo "processors. line: yes when \`stationbench verify\` found its result line the same as Attempt 01's."
echo "table: $tsv"

if command -v gnuplot >/dev/null 2>&1; then
    png="$out/scaling.png"
    subtitle=$(printf '%s\n' "$before_state" |
        sed -n 's/.*page cache: \([^ ]*\) of the file cached.*in large folios: \([^(]*[^ (]\).*/page cache: \1 of the file cached; in large folios: \2/p')
    "$repo/benchmarks/scaling_chart.sh" "$tsv" "$png" \
        "$measured_labels against the read-limit probe on ${model:-this processor}: $((bytes / 1000000)) MB, median of $runs runs" \
        "$subtitle"
    echo "chart: $png"
else
    echo "no gnuplot: no chart"
fi

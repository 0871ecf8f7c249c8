#!/bin/sh
# Every registered attempt and the read-limit probe on one file with a warm
# page cache, each pinned to one core: seconds ("Overall", the tool's median of
# `benchmark --order interleaved`; the probe's own open, map, read and
# release), ns per line, GB/s, the speed-up over Attempt 01, the ratio to the
# probe, the speed-up over the attempt it is measured against, whether each
# attempt printed Attempt 01's result line, and how the page cache held the
# file before and after.
#
#   benchmarks/attempts.sh [LINES | FILE] [RUNS]
#
# LINES: make (once) and use a file of that many lines in
#        ${TMPDIR:-/tmp}/stationbench-bench-LINES (default 100000000, about
#        1.4 GB). FILE: use an existing measurements file instead (read only).
# RUNS:  measured runs of each attempt, default 3, interleaved: run 0 of every
#        attempt, then run 1, so that all of them see the same machine; one
#        warm-up each before them. The probe runs RUNS times after them.
# CPU (default 2) is the core to pin to when taskset exists. The export is
# left in ${TMPDIR:-/tmp}/stationbench-attempts.json for export_plot.py.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
source=${1:-100000000}
runs=${2:-3}
cpu=${CPU:-2}
export_file="${TMPDIR:-/tmp}/stationbench-attempts.json"

bench_build stationbench_read_limit_probe stationbench_page_cache_state
probe=$(bench_program stationbench_read_limit_probe)
bench_input "$source"

work=$(mktemp -d "${TMPDIR:-/tmp}/stationbench-attempts.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_attempts "$work/attempts.tsv"

pin=""
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $cpu"; fi

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "processors: $(nproc) (model: ${model:-unknown}); every figure uses one core${pin:+ (cpu $cpu)}"
echo "file: $file, $lines lines, $bytes bytes; $runs runs each, interleaved, page cache warmed first"
echo "attempts: $(awk -F'\t' 'NR > 1 { print $2 }' "$work/attempts.tsv" | paste -sd, - | sed 's/,/, /g')"
cat "$file" > /dev/null
"$tool" verify --file "$file" > "$work/verify.txt" || true
page_cache_state "before the runs" "$file"
$pin "$tool" benchmark --order interleaved --runs "$runs" --warmups 1 --file "$file" --export-json "$export_file" \
    >/dev/null
probe_seconds=""
run=0
while [ "$run" -lt "$runs" ]; do
    probe_seconds="$probe_seconds $($pin "$probe" "$file" | sed -n 's/^probe: \([0-9.]*\) s,.*/\1/p')"
    run=$((run + 1))
done
page_cache_state "after the runs" "$file"

python3 "$repo/benchmarks/bench_report.py" attempts "$export_file" "$work/attempts.tsv" "$work/verify.txt" "$lines" \
    $probe_seconds
echo "export: $export_file"

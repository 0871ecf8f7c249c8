#!/bin/sh
# Every registered attempt and the read-limit probe (in place and by offset)
# on one file cached whole, each pinned to one core, in each page-cache state:
# seconds ("Overall", the tool's median of `benchmark --order interleaved`; the
# probe's own open, map, read and release), ns per line, GB/s, the speed-up
# over Attempt 01, the ratio to the read limit (the faster probe), the
# speed-up over the attempt it is measured against, how the page cache held
# the file as the runs began, whether each attempt printed Attempt 01's result
# line, and how the page cache held the file before and after.
#
#   benchmarks/attempts.sh [LINES | FILE] [RUNS]
#
# LINES: make (once) and use a file of that many lines in
#        ${TMPDIR:-/tmp}/stationbench-bench-LINES (default 100000000, about
#        1.4 GB). FILE: use an existing measurements file instead (read only).
# RUNS:  measured runs of each attempt, default 3, interleaved: run 0 of every
#        attempt, then run 1, so that all of them see the same machine; one
#        warm-up each before them. The probe runs RUNS times after them.
# CPU (default 2) is the core to pin to when taskset exists. PAGE_CACHE: the
# states to measure in, one after the other (default "large small": large
# folios, then 4 KiB pages; as-is also), each set by the benchmark's
# --page-cache before its runs, the probe's runs after it in the same state.
# ATTEMPTS: the indices to measure, separated by commas (default: every row of
# `stationbench attempts`). The export of each state is left in
# ${TMPDIR:-/tmp}/stationbench-attempts-STATE.json for export_plot.py.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
source=${1:-100000000}
runs=${2:-3}
cpu=${CPU:-2}
chosen=${ATTEMPTS:-}
bench_page_cache_modes

bench_build stationbench_read_limit_probe stationbench_page_cache_state
probe=$(bench_program stationbench_read_limit_probe)
bench_input "$source"

work=$(mktemp -d "${TMPDIR:-/tmp}/stationbench-attempts.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_attempts "$work/attempts.tsv"

pin=""
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $cpu"; fi
bench_pin=$pin

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "processors: $(nproc) (model: ${model:-unknown}); every figure uses one core${pin:+ (cpu $cpu)}"
echo "file: $file, $lines lines, $bytes bytes; $runs runs each, interleaved; page cache: $modes"
echo "attempts: $(bench_attempt_labels "$chosen" "$work/attempts.tsv")"
cat "$file" > /dev/null
"$tool" verify --file "$file" > "$work/verify.txt" || true

for mode in $modes; do
    export_file="${TMPDIR:-/tmp}/stationbench-attempts-$mode.json"
    echo
    echo "== page cache: $(bench_page_cache_title "$mode")"
    page_cache_state "before the runs" "$file"
    bench_benchmark "$export_file" ${chosen:+--attempts "$chosen"} --order interleaved --runs "$runs" --warmups 1 \
        --page-cache "$mode"
    bench_probe_runs "$runs" "$probe"
    page_cache_state "after the runs" "$file"
    python3 "$repo/benchmarks/bench_report.py" attempts "$export_file" "$work/attempts.tsv" "$work/verify.txt" \
        "$lines" "$(page_cache_shares "$file")" "$in_place" "$by_offset"
    echo "export: $export_file"
done

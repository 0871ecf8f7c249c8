#!/bin/sh
# Nanoseconds per line of Attempt 01's "Reading" interval on a warm page cache,
# next to a plain C rendering of the same algorithm
# (programs/attempt_01_reference.c), in rounds: each round one
# `benchmark --attempts 0 --runs 1 --warmups 0` and one run of the reference,
# so that both see the same machine; the rounds' exports are merged and every
# figure is the tool's median or the best.
#
#   benchmarks/reading_speed.sh [folder] [lines] [runs]
#
# folder: where measurements.txt is made and read, outside the source tree
#         (default: ${TMPDIR:-/tmp}/stationbench-bench). An existing file with
#         the right number of lines is reused.
# lines:  default 100000000 (about 1.4 GB); runs: rounds, default 5.
# Both programs run pinned to one core (CPU, default 2) when taskset exists.
# How the page cache held the file before and after the runs is printed too.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
folder=${1:-${TMPDIR:-/tmp}/stationbench-bench}
lines=${2:-100000000}
runs=${3:-5}
cpu=${CPU:-2}

bench_folder_make
bench_build stationbench_page_cache_state
reference="$build/attempt_01_reference"
cc -O2 -o "$reference" "$repo/benchmarks/programs/attempt_01_reference.c"

file="$folder/measurements.txt"
bench_measurements "$folder" "$lines"
bytes=$(wc -c < "$file")
work=$(mktemp -d "${TMPDIR:-/tmp}/stationbench-reading.XXXXXX")
trap 'rm -rf "$work"' EXIT

pin=""
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $cpu"; fi

# Warm the page cache: the figure is for the scan, not the disk.
cat "$file" > /dev/null

echo "file: $file, $lines lines, $bytes bytes; $runs rounds; cores used: 1 ${pin:+(cpu $cpu)}"
page_cache_state "before the runs" "$file"
reference_seconds=""
run=0
while [ "$run" -lt "$runs" ]; do
    $pin "$tool" benchmark --attempts 0 --runs 1 --warmups 0 --file "$file" --export-json "$work/run-$run.json" \
        >/dev/null
    seconds=$(cd "$folder" && $pin "$reference" 2>&1 >"$work/reference.out" |
        sed -n 's/^reference reading: \([0-9.]*\) s.*/\1/p')
    reference_seconds="$reference_seconds $seconds"
    run=$((run + 1))
done
page_cache_state "after the runs" "$file"
python3 "$repo/benchmarks/bench_report.py" merge "$work/merged.json" \
    $(seq -f "$work/run-%.0f.json" 0 $((runs - 1)))
python3 "$repo/benchmarks/bench_report.py" reading "$work/merged.json" "$lines" "$bytes" $reference_seconds
agree=no
if [ "$("$tool" run 0 --file "$file" | sed -n 2p)" = "$(cat "$work/reference.out")" ]; then agree=yes; fi
echo "result lines of the two programs agree: $agree"

#!/bin/sh
# Nanoseconds per line of Attempt 01's "Reading" interval on a file cached
# whole, next to a plain C rendering of the same algorithm
# (programs/attempt_01_reference.c), in rounds, in each page-cache state: each
# round one `benchmark --attempts 0 --runs 1 --warmups 0 --page-cache STATE`,
# which puts the file in that state first, and one run of the reference, so
# that both see the same machine and the same state; the rounds' exports are
# merged and every figure is the tool's median or the best.
#
#   benchmarks/reading_speed.sh [folder] [lines] [runs]
#
# folder: where measurements.txt is made and read, outside the source tree
#         (default: ${TMPDIR:-/tmp}/stationbench-bench). An existing file with
#         the right number of lines is reused.
# lines:  default 100000000 (about 1.4 GB); runs: rounds, default 5.
# Both programs run pinned to one core (CPU, default 2) when taskset exists.
# PAGE_CACHE: the states, one after the other (default "large small"; as-is
# also). How the page cache held the file before and after the runs is printed
# too, and beside each figure.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
folder=${1:-${TMPDIR:-/tmp}/stationbench-bench}
lines=${2:-100000000}
runs=${3:-5}
cpu=${CPU:-2}
bench_page_cache_modes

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
bench_pin=$pin

echo "file: $file, $lines lines, $bytes bytes; $runs rounds; cores used: 1 ${pin:+(cpu $cpu)}; page cache: $modes"
for mode in $modes; do
    echo
    echo "== page cache: $(bench_page_cache_title "$mode")"
    page_cache_state "before the runs" "$file"
    reference_seconds=""
    run=0
    while [ "$run" -lt "$runs" ]; do
        bench_note="round $run: "
        bench_benchmark "$work/run-$run.json" --attempts 0 --runs 1 --warmups 0 --page-cache "$mode"
        seconds=$(cd "$folder" && $pin "$reference" 2>&1 >"$work/reference.out" |
            sed -n 's/^reference reading: \([0-9.]*\) s.*/\1/p')
        reference_seconds="$reference_seconds $seconds"
        run=$((run + 1))
    done
    page_cache_state "after the runs" "$file"
    python3 "$repo/benchmarks/bench_report.py" merge "$work/merged.json" \
        $(seq -f "$work/run-%.0f.json" 0 $((runs - 1)))
    python3 "$repo/benchmarks/bench_report.py" reading "$work/merged.json" "$lines" "$bytes" "$(page_cache_shares "$file")" \
        $reference_seconds
done
agree=no
if [ "$("$tool" run 0 --file "$file" | sed -n 2p)" = "$(cat "$work/reference.out")" ]; then agree=yes; fi
echo "result lines of the two programs agree: $agree"

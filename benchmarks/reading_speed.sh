#!/bin/sh
# Nanoseconds per line of Attempt 01's "Reading" interval on a warm page cache,
# next to a plain C rendering of the same algorithm (attempt_01_reference.c).
#
#   benchmarks/reading_speed.sh [folder] [lines] [runs]
#
# folder: where measurements.txt is made and read, outside the source tree
#         (default: ${TMPDIR:-/tmp}/stationbench-bench). An existing file with
#         the right number of lines is reused.
# lines:  default 100000000 (about 1.4 GB); runs: default 5 of each program.
# Both programs run pinned to one core (CPU, default 2) when taskset exists.
# How the page cache held the file before and after the runs is printed too.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-${TMPDIR:-/tmp}/stationbench-bench}
lines=${2:-100000000}
runs=${3:-5}
cpu=${CPU:-2}
build="$repo/build"

. "$repo/benchmarks/bench_folder.sh"

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
make -C "$build" stationbench stationbench_page_cache_state >/dev/null
. "$repo/benchmarks/bench_page_cache.sh"
cc -O2 -o "$build/attempt_01_reference" "$repo/benchmarks/attempt_01_reference.c"

file="$folder/measurements.txt"
. "$repo/benchmarks/bench_measurements.sh"
bench_measurements "$folder" "$lines"
bytes=$(wc -c < "$file")

pin=""
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $cpu"; fi

# Warm the page cache: the figure is for the scan, not the disk.
cat "$file" > /dev/null

echo "file: $file, $lines lines, $bytes bytes; cores used: 1 ${pin:+(cpu $cpu)}"
page_cache_state "before the runs" "$file"
tool_times=""
reference_times=""
agree=yes
run=1
while [ "$run" -le "$runs" ]; do
    tool_out=$(cd "$folder" && $pin "$build/stationbench" run 0)
    tool_seconds=$(printf '%s\n' "$tool_out" | sed -n 's/^Reading - .* ticks - \([0-9.]*\)s - .*/\1/p')
    reference_err=$(cd "$folder" && $pin "$build/attempt_01_reference" 2>&1 >"$build/attempt_01_reference.out")
    reference_seconds=$(printf '%s\n' "$reference_err" | sed -n 's/^reference reading: \([0-9.]*\) s.*/\1/p')
    if [ "$(printf '%s\n' "$tool_out" | sed -n 2p)" != "$(cat "$build/attempt_01_reference.out")" ]; then agree=no; fi
    awk -v r="$run" -v t="$tool_seconds" -v c="$reference_seconds" -v n="$lines" 'BEGIN {
        printf "run %d: Attempt 01 reading %.3f s, %.2f ns/line; C reference %.3f s, %.2f ns/line\n",
               r, t, t * 1e9 / n, c, c * 1e9 / n }'
    tool_times="$tool_times $tool_seconds"
    reference_times="$reference_times $reference_seconds"
    run=$((run + 1))
done

summary() {
    printf '%s\n' $2 | sort -n | awk -v name="$1" -v n="$lines" -v b="$bytes" '
        { t[NR] = $1 }
        END { m = t[int((NR + 1) / 2)]
              printf "%s: best %.2f ns/line, median %.2f ns/line (%.2f GB/s at the median)\n",
                     name, t[1] * 1e9 / n, m * 1e9 / n, b / m / 1e9 }'
}
page_cache_state "after the runs" "$file"
summary "Attempt 01 (run 0, Reading)" "$tool_times"
summary "C reference, cc -O2       " "$reference_times"
echo "result lines of the two programs agree: $agree"

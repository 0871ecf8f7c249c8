#!/bin/sh
# Seconds and GB/s of generate on 1, 2, 4, ... processors of the affinity mask
# (restricted with taskset, since the tool takes no setting), next to the write
# probe: the same number of bytes, in the same write sizes, to a file in the
# same folder, without the formatting.
#
#   benchmarks/generate_speed.sh [folder] [lines]
#
# folder: where the files are written, outside the source tree (default:
#         ${TMPDIR:-/tmp}/stationbench-generate). Each file is removed after
#         its run; about 14 GB must be free for the full file.
# lines:  default 1000000000: the lines that generate writes (--lines); the
#         seconds are those of its closing line.
# PROCESSORS="1 15" runs those counts alone. The probe runs twice after the
# generate runs, with the last file's size; the ratio takes the faster of the
# two, the speed-up is against the first count. How the page cache holds each
# written file just after its run is printed as the runs go. Prints figures
# only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
folder=${1:-${TMPDIR:-/tmp}/stationbench-generate}
lines=${2:-1000000000}

bench_folder_make
if ! command -v taskset >/dev/null 2>&1; then
    echo "taskset (util-linux) is needed to restrict the processors" >&2
    exit 1
fi

bench_build stationbench_write_probe stationbench_page_cache_state
probe=$(bench_program stationbench_write_probe)

# The processors that this shell may run on, one number a line, in order.
allowed=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | awk -F- '
    { last = NF > 1 ? $2 : $1; for (cpu = $1; cpu <= last; cpu += 1) print cpu }')
all=$(printf '%s\n' "$allowed" | wc -l)
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
filesystem=$(df -T "$folder" | awk 'NR == 2 { print $2 " on " $1 }')
echo "folder: $folder ($filesystem); $lines lines"
echo "processors: $all of $(nproc --all) (${model:-unknown model})"
if [ "$all" -le 2 ]; then echo "only $all processor(s) to scale over: the table is short"; fi

file="$folder/measurements.txt"
# Runs generate on the first n allowed processors; prints "seconds bytes".
run_generate() {
    list=$(printf '%s\n' "$allowed" | head -n "$1" | paste -sd, -)
    rm -f "$file"
    seconds=$(cd "$folder" && taskset -c "$list" "$tool" generate --lines "$lines" |
        sed -n "s/^Written $lines lines of measurements in \\([0-9.]*\\) seconds\$/\\1/p")
    bytes=$(wc -c < "$file")
    page_cache_state "after generate on $1 processor(s)" "$file" >&2
    rm -f "$file"
    echo "$seconds $bytes"
}

run_probe() {
    (cd "$folder" && "$probe" "$1") | sed -n 's/.*: \([0-9.]*\) s, .*/\1/p'
}

counts=${PROCESSORS:-}
if [ -z "$counts" ]; then
    n=1
    while [ "$n" -lt "$all" ]; do counts="$counts $n"; n=$((n * 2)); done
    counts="$counts $all"
fi

results=""
bytes=0
for n in $counts; do
    set -- $(run_generate "$n")
    results="$results$n $1 $2
"
    bytes=$2
    echo "generate on $n processor(s): $1 s" >&2
done
probe_before=$(run_probe "$bytes")
probe_after=$(run_probe "$bytes")

printf '%s' "$results" | awk -v probe_a="$probe_before" -v probe_b="$probe_after" -v bytes="$bytes" '
    BEGIN {
        printf "write probe: %.0f bytes in generate'\''s write sizes, %.2f s and %.2f s (%.2f and %.2f GB/s)\n",
               bytes, probe_a, probe_b, bytes / probe_a / 1e9, bytes / probe_b / 1e9
        probe = probe_a < probe_b ? probe_a : probe_b
        printf "%10s %9s %6s %9s %12s\n", "processors", "seconds", "GB/s", "speed-up", "x the probe"
    }
    NR == 1 { first = $2 }
    { printf "%10d %9.2f %6.2f %9.2f %12.2f\n", $1, $2, $3 / $2 / 1e9, first / $2, $2 / probe }'

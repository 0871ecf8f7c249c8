#!/bin/sh
# Every attempt on names that the fast attempts' tables send to one home slot,
# on names that meet in their second slot too, beside the same names with a
# home slot each and beside generated lines, as many lines each: attempts.sh
# on each of four files (every attempt pinned to one core, RUNS runs each,
# interleaved, the tool's median and the best).
#
#   benchmarks/alike_names.sh [LINES] [NAMES] [RUNS]
#
# The files: NAMES names (default 500, at most 10,000) that share their first
# 8 bytes and their length ("Station_0042"); the same names with their digits
# first ("0042_Station"); 510 names of 38 bytes that share their first 32
# bytes, their length and their second slot, found by search, one of them with
# a mean exactly halfway between two tenths, so that the attempts that read in
# pieces read the file again in order; LINES lines (default 700,000) each,
# made once by stationbench_make_colliding_names in
# ${TMPDIR:-/tmp}/stationbench-alike-LINES-NAMES/; and generated lines, made
# once in ${TMPDIR:-/tmp}/stationbench-bench-LINES as attempts.sh LINES makes
# them. RUNS defaults to 5. Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
lines=${1:-700000}
names=${2:-500}
runs=${3:-5}

bench_build stationbench_make_colliding_names
folder="${TMPDIR:-/tmp}/stationbench-alike-$lines-$names"
bench_folder_make
maker=$(bench_program stationbench_make_colliding_names)

chained_names=510
for form in shared early chained; do
    file="$folder/$form/measurements.txt"
    have=0
    if [ -f "$file" ]; then have=$(wc -l < "$file"); fi
    if [ "$have" -ne "$lines" ]; then
        mkdir -p "$folder/$form"
        case $form in
            shared) (cd "$folder/$form" && "$maker" "$lines" "$names" >/dev/null) ;;
            early) (cd "$folder/$form" && "$maker" "$lines" "$names" early >/dev/null) ;;
            chained) (cd "$folder/$form" && "$maker" "$lines" "$chained_names" chained >/dev/null) ;;
        esac
    fi
done

echo "== $names names that share their first 8 bytes and their length"
"$repo/benchmarks/attempts.sh" "$folder/shared/measurements.txt" "$runs"
echo
echo "== the same names, their digits first"
"$repo/benchmarks/attempts.sh" "$folder/early/measurements.txt" "$runs"
echo
echo "== $chained_names names that share their first 32 bytes, their length and their second slot"
"$repo/benchmarks/attempts.sh" "$folder/chained/measurements.txt" "$runs"
echo
echo "== generated lines"
"$repo/benchmarks/attempts.sh" "$lines" "$runs"

#!/bin/sh
# Two or more builds of the tool in turn on one file, many rounds, so that the
# machine's other work falls on all of them alike: each round runs every
# program once, in the order given, as `PROGRAM benchmark --attempts ATTEMPT
# --runs 1 --warmups 0 --export-json`, after one untimed read of the file. The
# rounds of each program are merged into one export (bench_report.py merge),
# and each program after the first is compared with the first by
# export_compare.py: the tool's medians, the change, the p of a Mann-Whitney U
# test and the verdict.
#
#   benchmarks/alternate.sh FILE ROUNDS ATTEMPT PROGRAM...
#
# FILE: a measurements file, only read. PROGRAM: a stationbench that takes
# --file and --export-json. The merged exports are left in
# ${TMPDIR:-/tmp}/stationbench-alternate/ (1.json for the first program, and
# so on), for export_plot.py. How the page cache held the file before and
# after the rounds is printed from build/benchmarks/programs/
# stationbench_page_cache_state of this source tree when it is built (make -C
# build stationbench_page_cache_state). The programs run on the processors of
# the script's own affinity mask: `taskset -c 2 benchmarks/alternate.sh ...`
# pins them all to one. Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$repo/benchmarks/bench_lib.sh"
build="$repo/build"

if [ $# -lt 4 ]; then
    echo "usage: $0 FILE ROUNDS ATTEMPT PROGRAM..." >&2
    exit 2
fi
[ -f "$1" ] || { echo "no file $1" >&2; exit 1; }
file=$(realpath "$1")
rounds=$2
attempt=$3
shift 3
for program in "$@"; do
    [ -x "$program" ] || { echo "cannot run $program" >&2; exit 1; }
done

out="${TMPDIR:-/tmp}/stationbench-alternate"
bench_outside_source_tree "$(realpath -m "$out")" "${TMPDIR:-/tmp}/stationbench-alternate"
rm -rf "$out"
mkdir -p "$out/rounds"
cat "$file" >/dev/null
before_state=$(page_cache_state "before the rounds" "$file")

round=0
while [ "$round" -lt "$rounds" ]; do
    place=0
    for program in "$@"; do
        place=$((place + 1))
        tool=$program
        bench_benchmark "$out/rounds/$place-$round.json" --attempts "$attempt" --runs 1 --warmups 0
    done
    round=$((round + 1))
done

echo "$(wc -c <"$file" | tr -d ' ') bytes, $rounds rounds, processors: $(nproc)"
echo "$before_state"
page_cache_state "after the rounds" "$file"
place=0
for program in "$@"; do
    place=$((place + 1))
    echo "$place: $program"
    python3 "$repo/benchmarks/bench_report.py" merge "$out/$place.json" \
        $(seq -f "$out/rounds/$place-%.0f.json" 0 $((rounds - 1)))
done
place=1
while [ "$place" -lt $# ]; do
    place=$((place + 1))
    echo
    echo "== 1 against $place"
    python3 "$repo/benchmarks/export_compare.py" "$out/1.json" "$out/$place.json" | sed '1,2d'
done
echo "exports: $out/1.json to $out/$#.json"

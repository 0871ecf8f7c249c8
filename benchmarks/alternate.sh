#!/bin/sh
# Two or more builds of the tool (or the read-limit probe) in turn on one file,
# many rounds, so that the machine's other work falls on all of them alike:
# the "Overall" seconds of `PROGRAM run ATTEMPT` (the probe's own seconds for
# a program named stationbench_read_limit_probe) as minimum, quartiles, median
# and maximum, and each median's ratio to the first program's.
#
#   benchmarks/alternate.sh FILE ROUNDS ATTEMPT PROGRAM...
#
# FILE: a measurements file, only read. Each round runs every program once, in
# the order given, after one untimed read of the file warms the page cache. How
# the page cache held the file before and after the rounds is printed from
# build/benchmarks/stationbench_page_cache_state of this source tree when it is
# built (make -C build stationbench_page_cache_state).
# The programs run on the processors of the script's own affinity mask:
# `taskset -c 2 benchmarks/alternate.sh ...` pins them all to one.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
. "$repo/benchmarks/bench_page_cache.sh"

if [ $# -lt 4 ]; then
    echo "usage: $0 FILE ROUNDS ATTEMPT PROGRAM..." >&2
    exit 2
fi
source=$1
rounds=$2
attempt=$3
shift 3
[ -f "$source" ] || { echo "no file $source" >&2; exit 1; }
file=$(cd "$(dirname "$source")" && pwd)/$(basename "$source")
# The programs by absolute path, since they run in another folder.
for program in "$@"; do
    case "$program" in /*) ;; *) program=$(pwd)/$program ;; esac
    [ -x "$program" ] || { echo "cannot run $program" >&2; exit 1; }
    set -- "$@" "$program"
    shift
done

# The tool reads measurements.txt in its working folder.
folder=$(mktemp -d "${TMPDIR:-/tmp}/stationbench-alternate.XXXXXX")
trap 'rm -rf "$folder"' EXIT
ln -s "$file" "$folder/measurements.txt"
cat "$file" >/dev/null
before_state=$(page_cache_state "before the rounds" "$file")

# One line per run: the program's place in the list and its seconds.
round=0
while [ "$round" -lt "$rounds" ]; do
    place=0
    for program in "$@"; do
        place=$((place + 1))
        case "$program" in
        *stationbench_read_limit_probe)
            seconds=$(cd "$folder" && "$program" measurements.txt | sed -n 's/^probe: \([0-9.]*\) s.*/\1/p')
            ;;
        *)
            seconds=$(cd "$folder" && "$program" run "$attempt" | sed -n 's/^Overall - .* - \([0-9.]*\)s - .*/\1/p')
            ;;
        esac
        [ -n "$seconds" ] || { echo "$program printed no time" >&2; exit 1; }
        echo "$place $seconds" >>"$folder/runs"
    done
    round=$((round + 1))
done

echo "$(wc -c <"$file" | tr -d ' ') bytes, $rounds rounds, processors: $(nproc)"
echo "$before_state"
page_cache_state "after the rounds" "$file"
printf '%-44s %8s %8s %8s %8s %8s %8s\n' program min q1 median q3 max ratio
place=0
first=""
for program in "$@"; do
    place=$((place + 1))
    figures=$(awk -v place="$place" '$1 == place { print $2 }' "$folder/runs" | sort -g | awk '
        { value[NR] = $1 }
        END {
            median = NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
            printf "%.4f %.4f %.4f %.4f %.4f", value[1], value[int((NR + 3) / 4)], median, value[int((3 * NR + 3) / 4)], value[NR]
        }')
    median=$(echo "$figures" | cut -d' ' -f3)
    [ -n "$first" ] || first=$median
    echo "$program $figures $median $first" | awk '{ printf "%-44s %8s %8s %8s %8s %8s %7.3fx\n", $1, $2, $3, $4, $5, $6, $7 / $8 }'
done

#!/bin/sh
# Our attempts beside two peers, DuckDB and Polars, on the same measurements.txt:
# seconds of each, the ratio peer / attempt, how much faster than each peer the
# attempts on every processor are (and each over the one before it on its
# design line), every ratio from figures of the same run, how the page cache
# held the file before and after, and whether the peers' stations, minima,
# maxima and means agree with Attempt 01's result line.
#
#   benchmarks/peers.sh [folder] [lines] [runs]
#
# folder: holds measurements.txt, which is only read (default:
#         ${TMPDIR:-/tmp}/stationbench-bench). With [lines] given, or with no
#         measurements.txt there, a file of that many lines (default 100000000)
#         is made in the folder first, which must then lie outside the source tree.
# runs:   default 1 of each program, side by side; the summary takes the best
#         seconds of each and the median of the runs' ratios.
#
# The peers come from the npm registry at the versions pinned in
# benchmarks/peers/package.json and are installed into STATIONBENCH_PEERS_DIR
# (default: ${XDG_CACHE_HOME:-$HOME/.cache}/stationbench-peers), never into the
# source tree. Needs Node.js and npm. No peer is part of the tool's build or
# tests. Every program uses every processor it may run on. Prints figures only;
# it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
folder=${1:-${TMPDIR:-/tmp}/stationbench-bench}
lines=${2:-}
runs=${3:-1}
peers_dir=${STATIONBENCH_PEERS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/stationbench-peers}
build="$repo/build"

outside_source_tree() {
    case "$1" in
    "$repo"|"$repo"/*) echo "$2 must lie outside the source tree: $1" >&2; exit 1 ;;
    esac
}

for tool in node npm; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "needs Node.js (20 or later) and npm on the path" >&2
        exit 1
    fi
done

# --- The peers, at their pinned versions, outside the source tree
peers_dir=$(realpath -m "$peers_dir")
outside_source_tree "$peers_dir" "STATIONBENCH_PEERS_DIR"
mkdir -p "$peers_dir"
pins="$repo/benchmarks/peers/package.json"
installed_as_pinned() {
    cmp -s "$pins" "$peers_dir/package.json" && node "$repo/benchmarks/peers/pins_installed.js" "$peers_dir"
}
if ! installed_as_pinned; then
    echo "installing DuckDB and Polars into $peers_dir"
    cp "$pins" "$peers_dir/package.json"
    if ! (cd "$peers_dir" && npm install --no-audit --no-fund --omit=dev >npm-install.log 2>&1) ||
       ! installed_as_pinned; then
        cat "$peers_dir/npm-install.log" >&2
        echo "could not install the peers into $peers_dir" >&2
        exit 1
    fi
fi

# --- Our tool and the file
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
make -C "$build" stationbench stationbench_page_cache_state >/dev/null
tool="$build/stationbench"
. "$repo/benchmarks/bench_attempts.sh"
. "$repo/benchmarks/bench_page_cache.sh"

folder=$(realpath -m "$folder")
file="$folder/measurements.txt"
if [ -n "$lines" ] || [ ! -f "$file" ]; then
    lines=${lines:-100000000}
    outside_source_tree "$folder" "a folder to make measurements.txt in"
    mkdir -p "$folder"
    . "$repo/benchmarks/bench_measurements.sh"
    bench_measurements "$folder" "$lines"
fi
bytes=$(wc -c < "$file")

attempts=$((attempts_last + 1))

work=$(mktemp -d "${TMPDIR:-/tmp}/stationbench-peers-run.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
attempts_describe > "$work/attempts.tsv"

now_ns() { date +%s%N; }
# Runs a command with its wall time in nanoseconds written to $1.
timed() {
    timed_into=$1
    shift
    timed_start=$(now_ns)
    timed_status=0
    "$@" || timed_status=$?
    echo $(($(now_ns) - timed_start)) > "$timed_into"
    return $timed_status
}
run_tool() { (cd "$folder" && "$build/stationbench" run "$1") > "$work/run_$1_$2.txt"; }
run_peer() {
    node "$repo/benchmarks/peers/$1_aggregate.js" "$peers_dir" "$file" "$work/$1_$2.json" ||
        { echo "$1 (run $2) failed with exit code $?" >&2; rm -f "$work/$1_$2.json"; }
}

processors=$(nproc)
online=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo "$processors")
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "processors: $processors in this process's affinity mask ($online online), model: ${model:-unknown}"
echo "file: $file, $bytes bytes; attempts: run 0 to run $attempts_last" \
     "($(cut -f2 "$work/attempts.tsv" | paste -sd, - | sed 's/,/, /g')); runs of each: $runs"
printf '%s\n' "$ATTEMPTS_ON_EVERY_PROCESSOR" | while IFS= read -r label; do
    if [ -z "$(attempt_index "$label")" ]; then echo "the tool holds no $label: left out"; fi
done

# Warm the page cache: the figures are for the work, not the disk.
cat "$file" > /dev/null
page_cache_state "before the runs" "$file"

run=1
while [ "$run" -le "$runs" ]; do
    n=0
    while [ "$n" -lt "$attempts" ]; do
        if ! timed "$work/run_${n}_$run.ns" run_tool "$n" "$run"; then
            cat "$work/run_${n}_$run.txt"
            echo "run $n failed" >&2
            exit 1
        fi
        n=$((n + 1))
    done
    for peer in duckdb polars; do
        timed "$work/${peer}_$run.ns" run_peer "$peer" "$run"
    done
    run=$((run + 1))
done

page_cache_state "after the runs" "$file"

node "$repo/benchmarks/peers/report.js" "$work" "$work/attempts.tsv" "$runs"

#!/bin/sh
# Our attempts beside two peers, DuckDB and Polars, on the same measurements.txt:
# seconds of each, the ratio peer / attempt, how much faster than each peer the
# attempts on every processor are (the rows of `stationbench attempts` whose
# threads are "all"; each also over the attempt it is measured against), how
# the page cache held the file before and after, and whether the peers'
# stations, minima, maxima and means agree with Attempt 01's result line. In
# each page-cache state, each run is one `benchmark --runs 1 --warmups 0
# --page-cache STATE` of every attempt, which puts the file in that state
# first, then each peer, so that all of them see the same machine and the same
# state; the runs' exports are merged, and every figure is the tool's median,
# every ratio one of medians.
#
#   benchmarks/peers.sh [folder] [lines] [runs]
#
# folder: holds measurements.txt, which is only read (default:
#         ${TMPDIR:-/tmp}/stationbench-bench). With [lines] given, or with no
#         measurements.txt there, a file of that many lines (default 100000000)
#         is made in the folder first, which must then lie outside the source tree.
# runs:   default 1 of each program, side by side, in each state.
# PAGE_CACHE: the states, one after the other (default "large small"; as-is
# also). ATTEMPTS: the indices to time, separated by commas (default: every
# row of `stationbench attempts`); `run 0` and `verify` run once either way,
# for the result line the peers are checked against.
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
chosen=${ATTEMPTS:-}
peers_dir=${STATIONBENCH_PEERS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/stationbench-peers}
. "$repo/benchmarks/bench_lib.sh"
bench_page_cache_modes

for tool in node npm; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "needs Node.js (20 or later) and npm on the path" >&2
        exit 1
    fi
done

# --- The peers, at their pinned versions, outside the source tree
peers_dir=$(realpath -m "$peers_dir")
bench_outside_source_tree "$peers_dir" "STATIONBENCH_PEERS_DIR"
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
bench_build stationbench_page_cache_state

folder=$(realpath -m "$folder")
file="$folder/measurements.txt"
if [ -n "$lines" ] || [ ! -f "$file" ]; then
    lines=${lines:-100000000}
    bench_folder_make
    bench_measurements "$folder" "$lines"
fi
bytes=$(wc -c < "$file")

work=$(mktemp -d "${TMPDIR:-/tmp}/stationbench-peers-run.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
bench_attempts "$work/attempts.tsv"

now_ns() { date +%s%N; }
run_peer() {
    peer_start=$(now_ns)
    node "$repo/benchmarks/peers/$1_aggregate.js" "$peers_dir" "$file" "$work/$1_$2.json" ||
        { echo "$1 (run $2) failed with exit code $?" >&2; rm -f "$work/$1_$2.json"; }
    echo $(($(now_ns) - peer_start)) > "$work/$1_$2.ns"
}

processors=$(nproc)
online=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo "$processors")
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "processors: $processors in this process's affinity mask ($online online), model: ${model:-unknown}"
echo "file: $file, $bytes bytes; attempts: $(bench_attempt_labels "$chosen" "$work/attempts.tsv"); runs of each: $runs;" \
     "page cache: $modes"

# Warm the page cache: the figures are for the work, not the disk.
cat "$file" > /dev/null
"$tool" run 0 --file "$file" > "$work/reference.txt"
"$tool" verify --file "$file" > "$work/verify.txt" || true

for mode in $modes; do
    echo
    echo "== page cache: $(bench_page_cache_title "$mode")"
    page_cache_state "before the runs" "$file"
    run=1
    while [ "$run" -le "$runs" ]; do
        bench_note="run $run: "
        bench_benchmark "$work/tool_$run.json" ${chosen:+--attempts "$chosen"} --runs 1 --warmups 0 --page-cache "$mode"
        for peer in duckdb polars; do
            run_peer "$peer" "$run"
        done
        run=$((run + 1))
    done
    page_cache_state "after the runs" "$file"

    python3 "$repo/benchmarks/bench_report.py" merge "$work/tool.json" $(seq -f "$work/tool_%.0f.json" 1 "$runs")
    python3 "$repo/benchmarks/bench_report.py" peers "$work/tool.json" "$work/attempts.tsv" "$work" "$runs" \
        "$(page_cache_shares "$file")"
    node "$repo/benchmarks/peers/report.js" "$work" "$runs"
done

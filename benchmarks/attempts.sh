#!/bin/sh
# Every registered attempt and the read-limit probe, side by side on one file
# with a warm page cache, each pinned to one core: seconds ("Overall" of
# `run N`; the probe's own open, map, read and release), ns per line, GB/s, the
# speed-up over Attempt 01 and the ratio to the probe, and whether each attempt
# printed Attempt 01's result line.
#
#   benchmarks/attempts.sh [LINES | FILE] [RUNS]
#
# LINES: make (once) and use a file of that many lines in
#        ${TMPDIR:-/tmp}/stationbench-bench-LINES (default 100000000, about
#        1.4 GB, made in about half a minute). FILE: use an existing
#        measurements file instead (read only). RUNS: rounds, default 3; each
#        round runs the probe and every attempt once, so all of them see the
#        same machine. Figures are the best round, with the median beside it.
# CPU (default 2) is the core to pin to when taskset exists.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
source=${1:-100000000}
runs=${2:-3}
cpu=${CPU:-2}

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
make -C "$build" stationbench stationbench_read_limit_probe >/dev/null
tool="$build/stationbench"
probe=$(find "$build" -type f -name stationbench_read_limit_probe -perm -u+x | head -n 1)

made_folder=""
results=""
reference_line=""
cleanup() {
    rm -f "$results" "$reference_line"
    if [ -n "$made_folder" ]; then rm -rf "$made_folder"; fi
}
trap cleanup EXIT

. "$repo/benchmarks/bench_input.sh"
if [ -z "$lines" ]; then
    echo "counting the lines of $file..."
    lines=$(wc -l < "$file")
fi

pin=""
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $cpu"; fi
# The registry's size from the tool's own refusal of an index past it.
last=$("$tool" run 4294967295 | sed -n 's/.*Valid attempts are from 0 to \([0-9]*\)$/\1/p')

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "processors: $(nproc) (model: ${model:-unknown}); every figure uses one core${pin:+ (cpu $cpu)}"
echo "file: $file, $lines lines, $bytes bytes; $runs rounds, page cache warmed first"
cat "$file" > /dev/null

results=$(mktemp "${TMPDIR:-/tmp}/stationbench-bench-results.XXXXXX")
reference_line=$(mktemp "${TMPDIR:-/tmp}/stationbench-bench-line.XXXXXX")
round=1
while [ "$round" -le "$runs" ]; do
    seconds=$(cd "$folder" && $pin "$probe" | sed -n 's/^probe: \([0-9.]*\) s,.*/\1/p')
    echo "probe $seconds same" >> "$results"
    index=0
    while [ "$index" -le "$last" ]; do
        out=$(cd "$folder" && $pin "$tool" run "$index")
        seconds=$(printf '%s\n' "$out" | sed -n 's/^Overall - .* ticks - \([0-9.]*\)s - .*/\1/p')
        line=$(printf '%s\n' "$out" | sed -n 2p)
        if [ "$index" -eq 0 ] && [ "$round" -eq 1 ]; then printf '%s\n' "$line" > "$reference_line"; fi
        same=no
        if [ "$line" = "$(cat "$reference_line")" ]; then same=yes; fi
        echo "attempt$index $seconds $same" >> "$results"
        index=$((index + 1))
    done
    round=$((round + 1))
done

sort -k1,1 -k2,2n "$results" | awk -v lines="$lines" -v bytes="$bytes" '
    { n[$1] += 1; t[$1, n[$1]] = $2; if ($3 != "yes" && $3 != "same") differs[$1] = 1 }
    END {
        best01 = t["attempt0", 1]; bestprobe = t["probe", 1]
        printf "%-12s %9s %9s %9s %8s %11s %9s  %s\n", "", "best s", "median s", "ns/line", "GB/s",
               "vs Att. 01", "vs probe", "result line as Attempt 01"
        for (k = 0; ("attempt" k) in n; k += 1) show(sprintf("Attempt %02d", k + 1), "attempt" k)
        show("probe", "probe")
    }
    function show(label, name,    best, median, verdict) {
        best = t[name, 1]; median = t[name, int((n[name] + 1) / 2)]
        verdict = name == "probe" ? "-" : (name in differs ? "NO" : "yes")
        printf "%-12s %9.3f %9.3f %9.2f %8.2f %10.1fx %8.2fx  %s\n", label, best, median, best * 1e9 / lines,
               bytes / best / 1e9, best01 / best, best / bestprobe, verdict
    }'

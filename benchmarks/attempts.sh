#!/bin/sh
# Every registered attempt and the read-limit probe, side by side on one file
# with a warm page cache, each pinned to one core: seconds ("Overall" of
# `run N`; the probe's own open, map, read and release), ns per line, GB/s, the
# speed-up over Attempt 01, the ratio to the probe, the speed-up over the
# attempt before it on its design line, whether each attempt printed Attempt
# 01's result line, and how the page cache held the file before and after.
#
#   benchmarks/attempts.sh [LINES | FILE] [RUNS]
#
# LINES: make (once) and use a file of that many lines in
#        ${TMPDIR:-/tmp}/stationbench-bench-LINES (default 100000000, about
#        1.4 GB). FILE: use an existing measurements file instead (read only).
# RUNS:  rounds, default 3; each round runs the probe and every attempt once,
#        so all of them see the same machine. Seconds are the best round's
#        and the median; each ratio is the median of the ratios within each
#        round, so that it sets figures of the same moment against each other.
# CPU (default 2) is the core to pin to when taskset exists.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
source=${1:-100000000}
runs=${2:-3}
cpu=${CPU:-2}

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
make -C "$build" stationbench stationbench_read_limit_probe stationbench_page_cache_state >/dev/null
tool="$build/stationbench"
probe=$(find "$build" -type f -name stationbench_read_limit_probe -perm -u+x | head -n 1)

made_folder=""
results=""
described=""
reference_line=""
cleanup() {
    rm -f "$results" "$described" "$reference_line"
    if [ -n "$made_folder" ]; then rm -rf "$made_folder"; fi
}
trap cleanup EXIT

. "$repo/benchmarks/bench_input.sh"
. "$repo/benchmarks/bench_attempts.sh"
. "$repo/benchmarks/bench_median.sh"
. "$repo/benchmarks/bench_page_cache.sh"
if [ -z "$lines" ]; then
    echo "counting the lines of $file..."
    lines=$(wc -l < "$file")
fi

pin=""
if command -v taskset >/dev/null 2>&1; then pin="taskset -c $cpu"; fi

described=$(mktemp "${TMPDIR:-/tmp}/stationbench-bench-attempts.XXXXXX")
attempts_describe > "$described"
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "processors: $(nproc) (model: ${model:-unknown}); every figure uses one core${pin:+ (cpu $cpu)}"
echo "file: $file, $lines lines, $bytes bytes; $runs rounds, page cache warmed first"
echo "attempts: $(cut -f2 "$described" | paste -sd, - | sed 's/,/, /g')"
cat "$file" > /dev/null
page_cache_state "before the rounds" "$file"

results=$(mktemp "${TMPDIR:-/tmp}/stationbench-bench-results.XXXXXX")
reference_line=$(mktemp "${TMPDIR:-/tmp}/stationbench-bench-line.XXXXXX")
round=1
while [ "$round" -le "$runs" ]; do
    seconds=$(cd "$folder" && $pin "$probe" | sed -n 's/^probe: \([0-9.]*\) s,.*/\1/p')
    echo "$round probe $seconds -" >> "$results"
    index=0
    while [ "$index" -le "$attempts_last" ]; do
        out=$(cd "$folder" && $pin "$tool" run "$index")
        seconds=$(printf '%s\n' "$out" | sed -n 's/^Overall - .* ticks - \([0-9.]*\)s - .*/\1/p')
        line=$(printf '%s\n' "$out" | sed -n 2p)
        if [ "$index" -eq 0 ] && [ "$round" -eq 1 ]; then printf '%s\n' "$line" > "$reference_line"; fi
        same=no
        if [ "$line" = "$(cat "$reference_line")" ]; then same=yes; fi
        echo "$round $index $seconds $same" >> "$results"
        index=$((index + 1))
    done
    round=$((round + 1))
done
page_cache_state "after the rounds" "$file"

awk -v lines="$lines" -v bytes="$bytes" -v rounds="$runs" "$BENCH_AWK_MEDIAN"'
    # The attempts: index, label, the index of the one before it or -, threads.
    FNR == NR { split($0, f, "\t"); label[f[1]] = f[2]; prior[f[1]] = f[3]; count += 1; next }
    { t[$2, $1] = $3; if ($4 == "no") differs[$2] = 1 }
    # The median over the rounds of the ratio of over to under in each round.
    function ratio(over, under,    r, values) {
        for (r = 1; r <= rounds; r += 1) values[r] = t[over, r] / t[under, r]
        return sorted_median(values, rounds)
    }
    function show(name, title,    r, values, best, median, before) {
        for (r = 1; r <= rounds; r += 1) values[r] = t[name, r]
        median = sorted_median(values, rounds)
        best = values[1]
        before = "-"
        if (name != "probe" && prior[name] != "-")
            before = sprintf("%.2fx over %s", ratio(prior[name], name), label[prior[name]])
        printf "%-12s %9.3f %9.3f %8.2f %6.2f %9.2fx %8.2fx  %-4s  %s\n", title, best, median,
               best * 1e9 / lines, bytes / best / 1e9, ratio(0, name), ratio(name, "probe"),
               name == "probe" ? "-" : (name in differs ? "NO" : "yes"), before
    }
    END {
        printf "%-12s %9s %9s %8s %6s %10s %9s  %-4s  %s\n", "", "best s", "median s", "ns/line", "GB/s",
               "vs Att. 01", "vs probe", "line", "vs the one before it"
        for (k = 0; k < count; k += 1) show(k, label[k])
        show("probe", "probe")
        print "ns/line and GB/s are of the best round. vs Att. 01: Attempt 01'"'"'s seconds over its own; vs probe:"
        print "its seconds over the probe'"'"'s; vs the one before it: the seconds of the attempt before it on its"
        print "design line over its own; each ratio the median of the ratios within each round. line: yes when"
        print "it printed Attempt 01'"'"'s result line in every round."
    }' "$described" "$results"

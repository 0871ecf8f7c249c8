#!/bin/sh
# How Attempt 03 scales with the processors it may run on: `run 2` ("Overall")
# with the affinity mask cut by taskset to the first 1, 2, 4, ... processors and
# to all of them, beside the read-limit probe on all of them, on one file with a
# warm page cache. Prints the processor count and model and a table (seconds,
# GB/s, speed-up over one processor, efficiency, and whether the result line is
# Attempt 02's, which is Attempt 01's byte for byte), and draws a PNG chart with
# gnuplot when it is installed.
#
#   benchmarks/attempts_scaling.sh [LINES | FILE] [RUNS] [OUT]
#
# LINES: make (once) and use a file of that many lines in
#        ${TMPDIR:-/tmp}/stationbench-bench-LINES (default 100000000). FILE: use
#        an existing measurements file instead (read only). RUNS: rounds, default
#        3; each round runs the probe and every processor count once, so all of
#        them see the same machine; figures are the best round. OUT: folder for
#        scaling.tsv and scaling.png (default ${TMPDIR:-/tmp}/stationbench-scaling),
#        outside the source tree.
# Prints figures only; it decides nothing.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd -P)
build="$repo/build"
source=${1:-100000000}
runs=${2:-3}
out=${3:-${TMPDIR:-/tmp}/stationbench-scaling}

outside_source_tree() {
    case "$1" in
    "$repo"|"$repo"/*) echo "$2 must lie outside the source tree: $1" >&2; exit 1 ;;
    esac
}

command -v taskset >/dev/null 2>&1 || { echo "needs taskset (util-linux)" >&2; exit 1; }

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
make -C "$build" stationbench stationbench_read_limit_probe >/dev/null
tool="$build/stationbench"
bench_program() { find "$build" -type f -name "$1" -perm -u+x | head -n 1; }
probe=$(bench_program stationbench_read_limit_probe)

out=$(realpath -m "$out")
outside_source_tree "$out" "OUT"
mkdir -p "$out"

made_folder=""
results=""
cleanup() {
    rm -f "$results"
    if [ -n "$made_folder" ]; then rm -rf "$made_folder"; fi
}
trap cleanup EXIT

. "$repo/benchmarks/bench_input.sh"

# The processors this script may run on, in the order taskset numbers them.
cpus=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | while IFS=- read -r low high; do
    seq "$low" "${high:-$low}"
done | tr '\n' ' ')
processors=$(echo $cpus | wc -w)
first_cpus() { echo $cpus | tr ' ' '\n' | head -n "$1" | paste -sd, -; }
counts=""
count=1
while [ "$count" -lt "$processors" ]; do
    counts="$counts $count"
    count=$((count * 2))
done
counts="$counts $processors"

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "processors: $processors in this script's affinity mask (model: ${model:-unknown}); Attempt 03 on$counts of them"
if [ "$processors" -le 2 ]; then echo "only $processors processors: the chart has $processors points"; fi
echo "file: $file, $bytes bytes; $runs rounds, page cache warmed first"
cat "$file" > /dev/null

# Attempt 02 prints Attempt 01's line byte for byte, in a fifth of its time.
reference=$(cd "$folder" && "$tool" run 1 | sed -n 2p)

results=$(mktemp "${TMPDIR:-/tmp}/stationbench-scaling-results.XXXXXX")
round=1
while [ "$round" -le "$runs" ]; do
    seconds=$(cd "$folder" && "$probe" | sed -n 's/^probe: \([0-9.]*\) s,.*/\1/p')
    echo "probe $processors $seconds same" >> "$results"
    for count in $counts; do
        output=$(cd "$folder" && taskset -c "$(first_cpus "$count")" "$tool" run 2)
        seconds=$(printf '%s\n' "$output" | sed -n 's/^Overall - .* ticks - \([0-9.]*\)s - .*/\1/p')
        same=no
        if [ "$(printf '%s\n' "$output" | sed -n 2p)" = "$reference" ]; then same=yes; fi
        echo "attempt $count $seconds $same" >> "$results"
    done
    round=$((round + 1))
done

tsv="$out/scaling.tsv"
sort -k1,1 -k2,2n -k3,3n "$results" | awk -v bytes="$bytes" '
    { key = $1 " " $2; if (!(key in best)) { best[key] = $3; order[++n] = key } if ($4 == "no") differs[key] = 1 }
    END {
        one = best["attempt 1"]
        printf "# threads\tseconds\tGB/s\tspeed-up\tefficiency\tprobe_seconds\tprobe_GB/s\tline_as_attempt_02\n"
        for (key in best) if (key ~ /^probe/) probe = best[key]
        for (i = 1; i <= n; i += 1) {
            split(order[i], parts, " ")
            if (parts[1] != "attempt") continue
            t = best[order[i]]
            printf "%d\t%.3f\t%.2f\t%.2f\t%.2f\t%.3f\t%.2f\t%s\n", parts[2], t, bytes / t / 1e9, one / t,
                   one / t / parts[2], probe, bytes / probe / 1e9, (order[i] in differs) ? "no" : "yes"
        }
    }' > "$tsv"

printf '%8s %9s %8s %9s %11s %9s  %s\n' threads "best s" "GB/s" speed-up efficiency "vs probe" "line as Attempt 02"
awk -F'\t' '!/^#/ { printf "%8d %9.3f %8.2f %8.2fx %10.0f%% %8.2fx  %s\n", $1, $2, $3, $4, $5 * 100, $2 / $6, $8 }' "$tsv"
awk -F'\t' '!/^#/ { p = $6; g = $7 } END { printf "probe on all %d processors: %.3f s, %.2f GB/s\n", n, p, g }' n="$processors" "$tsv"
echo "table: $tsv"

if command -v gnuplot >/dev/null 2>&1; then
    png="$out/scaling.png"
    probe_gbs=$(awk -F'\t' '!/^#/ { g = $7 } END { print g }' "$tsv")
    one_gbs=$(awk -F'\t' '!/^#/ && $1 == 1 { print $3 }' "$tsv")
    gnuplot <<EOF
set terminal pngcairo size 900,600 font "sans,11"
set output "$png"
set title "Attempt 03 on ${model:-this processor}: $((bytes / 1000000)) MB, best of $runs rounds"
set xlabel "threads (processors in the affinity mask)"
set ylabel "GB/s"
set key bottom right
set grid
set xrange [0:$((processors + 1))]
set yrange [0:*]
plot "$tsv" using 1:3 with linespoints lw 2 pt 7 title "Attempt 03 (run 2, Overall)", \
     $one_gbs * x with lines dt 2 title "one processor's rate times threads", \
     $probe_gbs with lines lw 2 title "read-limit probe on all $processors processors"
EOF
    echo "chart: $png"
else
    echo "no gnuplot: no chart"
fi

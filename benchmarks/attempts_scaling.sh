#!/bin/sh
# How the attempts that run on every processor scale with the processors they
# may run on: `run N` ("Overall") of each with the affinity mask cut by taskset
# to the first 1, 2, 4, ... processors and to all of them, beside the
# read-limit probe on the same processors, on one file with a warm page cache.
# Prints the processor count and model, how the page cache held the file
# before and after, and a table (seconds, GB/s, speed-up over one processor,
# efficiency, the ratio to the probe, the speed-up over the attempt before it
# on its design line, and whether the result line is Attempt 01's), and draws
# a PNG chart with gnuplot when it is installed.
#
#   benchmarks/attempts_scaling.sh [LINES | FILE] [RUNS] [OUT]
#
# LINES: make (once) and use a file of that many lines in
#        ${TMPDIR:-/tmp}/stationbench-bench-LINES (default 100000000). FILE: use
#        an existing measurements file instead (read only). RUNS: rounds, default
#        3; each round runs every processor count once, and on each count the
#        probe and every attempt, so that all of them see the same machine.
#        Seconds are the best round's and the median; each ratio is the median
#        of the ratios within each round. OUT: folder for scaling.tsv and
#        scaling.png (default ${TMPDIR:-/tmp}/stationbench-scaling), outside
#        the source tree.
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
make -C "$build" stationbench stationbench_read_limit_probe stationbench_page_cache_state >/dev/null
tool="$build/stationbench"
bench_program() { find "$build" -type f -name "$1" -perm -u+x | head -n 1; }
probe=$(bench_program stationbench_read_limit_probe)

out=$(realpath -m "$out")
outside_source_tree "$out" "OUT"
mkdir -p "$out"

made_folder=""
results=""
described=""
cleanup() {
    rm -f "$results" "$described"
    if [ -n "$made_folder" ]; then rm -rf "$made_folder"; fi
}
trap cleanup EXIT

. "$repo/benchmarks/bench_input.sh"
. "$repo/benchmarks/bench_attempts.sh"
. "$repo/benchmarks/bench_median.sh"
. "$repo/benchmarks/bench_page_cache.sh"

# The attempts on every processor that the tool holds, by index.
measured=""
measured_labels=""
missing_note=""
while IFS= read -r label; do
    index=$(attempt_index "$label")
    if [ -z "$index" ]; then
        missing_note="$missing_note
the tool holds no $label: left out"
        continue
    fi
    measured="$measured $index"
    measured_labels="$measured_labels${measured_labels:+, }$label"
done <<EOF
$ATTEMPTS_ON_EVERY_PROCESSOR
EOF
if [ -z "$measured" ]; then
    echo "the tool holds none of the attempts that run on every processor" >&2
    exit 1
fi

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
echo "processors: $processors in this script's affinity mask (model: ${model:-unknown});" \
     "$measured_labels and the probe on$counts of them"
if [ -n "$missing_note" ]; then printf '%s\n' "$missing_note" | sed 1d; fi
if [ "$processors" -le 2 ]; then echo "only $processors processors: the chart has $processors points a line"; fi
echo "file: $file, $bytes bytes; $runs rounds, page cache warmed first"
cat "$file" > /dev/null

# Attempt 02 prints Attempt 01's line byte for byte, in a fraction of its time.
reference_label="Attempt 02"
reference_index=$(attempt_index "$reference_label")
if [ -z "$reference_index" ]; then reference_label="Attempt 01"; reference_index=0; fi
reference=$(cd "$folder" && "$tool" run "$reference_index" | sed -n 2p)
before_state=$(page_cache_state "before the rounds" "$file")
echo "$before_state"

results=$(mktemp "${TMPDIR:-/tmp}/stationbench-scaling-results.XXXXXX")
round=1
while [ "$round" -le "$runs" ]; do
    for count in $counts; do
        cut=$(first_cpus "$count")
        seconds=$(cd "$folder" && taskset -c "$cut" "$probe" | sed -n 's/^probe: \([0-9.]*\) s,.*/\1/p')
        echo "$round probe $count $seconds -" >> "$results"
        for index in $measured; do
            output=$(cd "$folder" && taskset -c "$cut" "$tool" run "$index")
            seconds=$(printf '%s\n' "$output" | sed -n 's/^Overall - .* ticks - \([0-9.]*\)s - .*/\1/p')
            same=no
            if [ "$(printf '%s\n' "$output" | sed -n 2p)" = "$reference" ]; then same=yes; fi
            echo "$round $index $count $seconds $same" >> "$results"
        done
    done
    round=$((round + 1))
done
page_cache_state "after the rounds" "$file"

described=$(mktemp "${TMPDIR:-/tmp}/stationbench-scaling-attempts.XXXXXX")
attempts_describe > "$described"
tsv="$out/scaling.tsv"
awk -v bytes="$bytes" -v rounds="$runs" -v counts="$counts" -v measured="$measured" "$BENCH_AWK_MEDIAN"'
    FNR == NR { split($0, f, "\t"); label[f[1]] = f[2]; prior[f[1]] = f[3]; next }
    { t[$2, $3, $1] = $4; if ($5 == "no") differs[$2, $3] = 1 }
    # The median over the rounds of the ratio of t[a, ca] to t[b, cb] in each round.
    function ratio(a, ca, b, cb,    r, values) {
        for (r = 1; r <= rounds; r += 1) values[r] = t[a, ca, r] / t[b, cb, r]
        return sorted_median(values, rounds)
    }
    function row(program, title, c, is_measured,    r, values, best, median, speedup, before) {
        for (r = 1; r <= rounds; r += 1) values[r] = t[program, c, r]
        median = sorted_median(values, rounds)
        best = values[1]
        speedup = ratio(program, first, program, c)
        before = "-"
        if (is_measured && prior[program] != "-" && ((prior[program], c, 1) in t))
            before = sprintf("%.2fx over %s", ratio(prior[program], c, program, c), label[prior[program]])
        printf "%s\t%d\t%.4f\t%.4f\t%.2f\t%.2f\t%.2f\t%s\t%s\t%s\n", title, c, best, median, bytes / best / 1e9,
               speedup, speedup / c, is_measured ? sprintf("%.2f", ratio(program, c, "probe", c)) : "-",
               is_measured ? (((program, c) in differs) ? "NO" : "yes") : "-", before
    }
    END {
        n_counts = split(counts, count_list, " ")
        first = count_list[1]
        printf "# program\tthreads\tbest_seconds\tmedian_seconds\tGB/s\tspeed-up\tefficiency\tvs_probe\tline_as_attempt_01\tvs_the_one_before_it\n"
        n_measured = split(measured, programs, " ")
        for (p = 1; p <= n_measured; p += 1)
            for (i = 1; i <= n_counts; i += 1) row(programs[p], label[programs[p]], count_list[i], 1)
        for (i = 1; i <= n_counts; i += 1) row("probe", "probe", count_list[i], 0)
    }' "$described" "$results" > "$tsv"

printf '%-12s %7s %9s %9s %7s %9s %10s %9s  %-4s  %s\n' "" threads "best s" "median s" "GB/s" speed-up efficiency \
    "vs probe" line "vs the one before it"
awk -F'\t' '!/^#/ {
    printf "%-12s %7d %9.4f %9.4f %7.2f %8.2fx %9.0f%% %9s  %-4s  %s\n", $1, $2, $3, $4, $5, $6, $7 * 100,
           $8 == "-" ? "-" : $8 "x", $9, $10 }' "$tsv"
echo "GB/s is of the best round. speed-up: its seconds on one processor over those on these, and efficiency"
echo "that over the processors; vs probe: its seconds over the probe's on the same processors; vs the one"
echo "before it: the seconds of the attempt before it on its design line over its own, on the same processors;"
echo "each ratio the median of the ratios within each round. line: yes when it printed $reference_label's"
echo "result line (Attempt 01's byte for byte) in every round."
echo "table: $tsv"

if command -v gnuplot >/dev/null 2>&1; then
    png="$out/scaling.png"
    subtitle=$(printf '%s\n' "$before_state" |
        sed -n 's/.*page cache: \([^ ]*\) of the file cached.*in large folios: \([^(]*[^ (]\).*/page cache: \1 of the file cached; in large folios: \2/p')
    "$repo/benchmarks/scaling_chart.sh" "$tsv" "$png" \
        "$measured_labels against the read-limit probe on ${model:-this processor}: $((bytes / 1000000)) MB, best of $runs rounds" \
        "$subtitle"
    echo "chart: $png"
else
    echo "no gnuplot: no chart"
fi

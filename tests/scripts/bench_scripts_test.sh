#!/bin/sh
# The pieces that the bench scripts of benchmarks/ share, on exports that the
# tool makes of a small file and on exports of fixed runs in its layout:
# bench_report.py's merge makes the tool's own statistics again; its medians
# are the tool's (the upper middle run of an even count), its ratios ones of
# medians; an attempt on every processor that only the attempts table names
# joins the scaling table and is set against the attempt it is measured
# against; the read limit is the faster of the probe's two ways; the page
# cache beside each figure is the least of its runs'; verify's verdicts become
# the line column; the page-cache states the scripts take; and no script
# names an attempt past Attempt 01 by hand.
#
#   tests/scripts/bench_scripts_test.sh TOOL SOURCE-FOLDER TEMP-FOLDER
set -eu

tool=$1
source=$2
. "$(dirname "$0")/script_test_lib.sh"
script_test_enter "$3" bench-scripts
report="$source/benchmarks/bench_report.py"

"$tool" generate --lines 20000 --state 1 >/dev/null
"$tool" benchmark --attempts 1,0 --runs 7 --warmups 0 --order interleaved --export-json a.json >/dev/null
"$tool" benchmark --attempts 0,1 --runs 1 --warmups 0 --export-json b.json >/dev/null

# One export merged alone: every statistic of every interval as the tool made it.
python3 "$report" merge alone.json a.json
python3 - a.json alone.json <<'PY' || fail "the merge's statistics are not the tool's"
import json, sys
tool, merged = (json.load(open(path)) for path in sys.argv[1:])
assert merged["order"] == "interleaved" and merged["measured_runs"] == 7
for one, two in zip(tool["attempts"], merged["attempts"]):
    for interval, statistics in one["statistics"].items():
        for name, value in statistics.items():
            other = two["statistics"][interval][name]["ticks"]
            if name == "standard_deviation":
                assert abs(other - value["ticks"]) <= 0.0005 + 1e-9 * value["ticks"], (interval, name)
            else:
                assert other == value["ticks"], (one["label"], interval, name, other, value["ticks"])
    assert two["speedup_over_slowest"] is not None
PY

# Two merged: each attempt's runs in the order given, numbered again; one
# round of one run each, then interleaved rounds, are interleaved still, but
# not with grouped runs.
python3 "$report" merge both.json b.json a.json
python3 - a.json b.json both.json <<'PY' || fail "the merge of two exports"
import json, sys
a, b, both = (json.load(open(path)) for path in sys.argv[1:])
assert both["measured_runs"] == 8 and both["order"] == "interleaved", (both["measured_runs"], both["order"])
for attempt in both["attempts"]:
    first = next(x for x in b["attempts"] if x["index"] == attempt["index"])["runs"]
    then = next(x for x in a["attempts"] if x["index"] == attempt["index"])["runs"]
    ticks = [run["overall"]["ticks"] for run in attempt["runs"]]
    assert ticks == [run["overall"]["ticks"] for run in first + then]
    assert [run["run"] for run in attempt["runs"]] == list(range(8))
    assert attempt["statistics"]["overall"]["median"]["ticks"] == sorted(ticks)[4]
PY
"$tool" benchmark --attempts 0,1 --runs 2 --warmups 0 --export-json c.json >/dev/null
python3 "$report" merge grouped.json b.json c.json
[ "$(python3 -c 'import json; print(json.load(open("grouped.json"))["order"])')" = grouped ] ||
    fail "grouped runs merged are grouped"

# Exports of fixed runs: every attempt of a.json's layout with the runs given
# (seconds of Overall), and Attempt 06 (index 5), which runs on every
# processor and only the attempts table below names. Every run began with
# the file cached whole, half of it in large folios, but run 1 of each
# attempt with a quarter (25.1%).
fixed() {
    python3 - a.json "$@" <<'PY'
import copy, json, sys
template, out, spec = sys.argv[1], sys.argv[2], sys.argv[3:]
export = json.load(open(template))
model = export["attempts"][0]
export["attempts"] = []
for entry in spec:
    index, seconds = entry.split("=")
    attempt = copy.deepcopy(model)
    attempt["index"], attempt["label"] = int(index), f"Attempt {int(index) + 1:02d}"
    runs = [float(value) for value in seconds.split(",")]
    attempt["runs"] = [copy.deepcopy(model["runs"][0]) for _ in runs]
    for number, (run, value) in enumerate(zip(attempt["runs"], runs)):
        run["run"] = number
        run["overall"]["seconds"] = value
        run["cached_fraction"] = 1.0
        run["large_folio_fraction"] = 0.251 if number == 1 else 0.5
    attempt["statistics"]["overall"]["median"]["seconds"] = sorted(runs)[len(runs) // 2]
    export["attempts"].append(attempt)
export["measured_runs"] = max(len(a["runs"]) for a in export["attempts"])
json.dump(export, open(out, "w"))
PY
}
# The tool's header and its first five rows (Attempts 01 to 05, which stay as
# they are), with their verdicts, and in place of the tool's later rows an
# Attempt 06 of the table's own.
"$tool" attempts | head -n 6 > attempts.tsv
printf '5\tAttempt 06\tall\t4\tby_offset\n' >> attempts.tsv
fixed one.json 2=8,4,6,2 4=4,1,3,2 5=2,0.5,1.5,1
fixed two.json 2=4,2,3,1 4=2,0.5,1.5,1 5=1,0.25,0.75,0.5
{ "$tool" verify | head -n 4; echo "Attempt 06 - differs from Attempt 01 at station a"; } > verify.txt

# The scripts' choice of the attempts on every processor takes the new row too.
repo=$source
. "$source/benchmarks/bench_lib.sh"
[ "$(bench_attempts_where threads all attempts.tsv | paste -sd, -)" = "2,4,5" ] || fail "the attempts on every processor"
[ "$(bench_attempt_label 5 attempts.tsv)" = "Attempt 06" ] || fail "the label of index 5"
[ "$(bench_attempt_labels 5,2 attempts.tsv)" = "Attempt 06, Attempt 03" ] || fail "the labels of indices given"
[ "$(bench_attempt_labels "" attempts.tsv)" = "Attempt 01, Attempt 02, Attempt 03, Attempt 04, Attempt 05, Attempt 06" ] ||
    fail "the labels of every row: $(bench_attempt_labels "" attempts.tsv)"

python3 "$report" scaling attempts.tsv verify.txt 1000000000 "1:one.json:4,1,3,2:8,2,6,4:100.0% / 98.0%" \
    "2:two.json:2,1,1.5,0.5:1,1,1,1:99.5% / 0.0%" > scaling.tsv
row() { awk -F'\t' -v program="$1" -v threads="$2" '$1 == program && $2 == threads' scaling.tsv; }
# The header and two rows for each of three attempts and the probe's two
# ways. Medians of four runs are the upper middle ones: 6, 3 and 1.5 on one
# processor, 3, 1.5 and 0.75 on two; the probe's 3 in place and 6 by offset
# on one, 1.5 and 1 on two, so the limit is 3 on one and 1 on two.
[ "$(row "Attempt 06" 1)" = "$(printf 'Attempt 06\t1\t0.5000\t1.5000\t0.67\t1.00\t1.00\t0.50\tNO\t2.00x over Attempt 05\t100.0%% / 25.1%%')" ] ||
    fail "Attempt 06 on one processor: $(row "Attempt 06" 1)"
[ "$(row "Attempt 05" 2)" = "$(printf 'Attempt 05\t2\t0.5000\t1.5000\t0.67\t2.00\t1.00\t1.50\tyes\t2.00x over Attempt 03\t100.0%% / 25.1%%')" ] ||
    fail "Attempt 05 on two processors: $(row "Attempt 05" 2)"
[ "$(row "Attempt 03" 2 | cut -f 4,8,10)" = "$(printf '3.0000\t3.00\t-')" ] || fail "Attempt 03: $(row "Attempt 03" 2)"
[ "$(row probe 2 | cut -f 4,6,8,9,11)" = "$(printf '1.5000\t2.00\t-\t-\t99.5%% / 0.0%%')" ] || fail "the probe: $(row probe 2)"
[ "$(row "probe pread" 1 | cut -f 4,11)" = "$(printf '6.0000\t100.0%% / 98.0%%')" ] ||
    fail "the probe by offset: $(row "probe pread" 1)"
[ "$(row "probe pread" 2 | cut -f 4,6)" = "$(printf '1.0000\t6.00')" ] || fail "the probe by offset: $(row "probe pread" 2)"
[ "$(grep -c . scaling.tsv)" -eq 11 ] || fail "the scaling table's rows: $(cat scaling.tsv)"

fixed table.json 0=12,10,11,13 1=2,4,1,3 5=1,0.5,1.5,1
python3 "$report" attempts table.json attempts.tsv verify.txt 1000000000 "100.0% / 99.0%" 4,1,3,2 5,6,5,5 > table.txt
# Attempt 01's median 12, Attempt 02's 3, Attempt 06's 1; the probe's 3 in
# place, the limit, and 5 by offset.
state="100.0% \/ 25.1%  *"
grep -q "^Attempt 01 .* 12.0000 .* 1.00x  *4.00x  $state yes   -$" table.txt || fail "Attempt 01: $(cat table.txt)"
grep -q "^Attempt 02 .* 3.0000 .* 4.00x  *1.00x  $state yes   4.00x over Attempt 01$" table.txt ||
    fail "Attempt 02: $(cat table.txt)"
grep -q "^Attempt 06 .* 1.0000 .* 12.00x  *0.33x  $state NO    -$" table.txt || fail "Attempt 06: $(cat table.txt)"
grep -q "^probe  .* 3.0000 .* 4.00x  *1.00x  100.0% / 99.0%  *-     the read limit$" table.txt ||
    fail "the probe: $(cat table.txt)"
grep -q "^probe pread .* 5.0000 .* 2.40x  *1.67x  100.0% / 99.0%  *-     -$" table.txt ||
    fail "the probe by offset: $(cat table.txt)"
! grep -q "^Attempt 03" table.txt || fail "an attempt that did not run"
# By offset faster: the limit is its median, 2.
python3 "$report" attempts table.json attempts.tsv verify.txt 1000000000 "? / ?" 4,4,4 2,1,2 > table.txt
grep -q "^Attempt 02 .* 3.0000 .* 4.00x  *1.50x  $state yes" table.txt || fail "Attempt 02 by offset: $(cat table.txt)"
grep -q "^probe pread .* 2.0000 .* 6.00x  *1.00x  ? / ?  *-     the read limit$" table.txt ||
    fail "the probe by offset as the limit: $(cat table.txt)"

# The states the scripts measure in: large folios, then 4 KiB pages, unless
# PAGE_CACHE names others; the cold file, which the probes and peers would
# read from the disk, is refused.
modes_of() { (PAGE_CACHE=$1; bench_page_cache_modes && echo "$modes") 2>&1; }
[ "$(PAGE_CACHE='' modes_of '')" = "large small" ] || fail "the default states: $(modes_of '')"
[ "$(modes_of "small as-is")" = "small as-is" ] || fail "the states given: $(modes_of "small as-is")"
case "$(modes_of "large cold")" in
*'"cold"'*) ;;
*) fail "a cold file taken: $(modes_of "large cold")" ;;
esac

# The peers' agreement with run 0's result line, for a peer that agrees and one
# that got one station's maximum wrong.
if command -v node >/dev/null 2>&1; then
    "$tool" run 0 > reference.txt
    python3 - reference.txt <<'PY'
import json, re, sys
line = next(l for l in open(sys.argv[1]) if l.startswith("{"))
rows = [[name, float(lo), float(mean), float(hi)] for name, lo, mean, hi in
        re.findall(r"(.+?)=(-?\d+\.\d)/(-?\d+\.\d)/(-?\d+\.\d)(?:, |\}$)", line.strip()[1:])]
json.dump({"rows": rows, "query_seconds": 1.0}, open("duckdb_1.json", "w"))
rows[0][3] += 0.5
json.dump({"rows": rows, "query_seconds": 1.0}, open("polars_1.json", "w"))
PY
    "$tool" verify > verify.txt
    node "$source/benchmarks/peers/report.js" . 1 > agreement.txt
    grep -q "^  DuckDB: agree ([0-9]* stations)$" agreement.txt || fail "DuckDB: $(cat agreement.txt)"
    grep -q "^  Polars: 1 stations differ:$" agreement.txt || fail "Polars: $(cat agreement.txt)"
    grep -q "^  Attempt 02 - same result line as Attempt 01$" agreement.txt || fail "verify's lines: $(cat agreement.txt)"
fi

# A benchmark through the library: the harness's line of the state it set,
# after the note, and that state beside the attempt's figure (the share in
# large folios shows to root alone).
file=$folder/measurements.txt
bench_note="round 0: "
harness=$(bench_benchmark state.json --attempts 1 --runs 2 --warmups 0 --page-cache small)
case "$harness" in
"round 0: Page cache small: dropped the cached pages of $file, then read it back with readahead off"*) ;;
*) fail "the harness's line: $harness" ;;
esac
[ ! -e state.json.messages ] || fail "the benchmark's messages left behind"
python3 "$report" attempts state.json attempts.tsv verify.txt 20000 "? / ?" 1 1 > state.txt
grep -q "^Attempt 02 .*  100.0% / \(0.0%\|?\)  *yes " state.txt || fail "the state beside the figure: $(cat state.txt)"
grep -q "page cache small" state.txt || fail "the state asked for: $(cat state.txt)"

# The scripts that measure a cached file set its state in every benchmark
# they run, through the library.
for script in attempts.sh attempts_scaling.sh peers.sh reading_speed.sh; do
    grep -q "^bench_page_cache_modes$" "$source/benchmarks/$script" || fail "$script takes no states"
    ! grep -q '"$tool" benchmark' "$source/benchmarks/$script" || fail "$script runs a benchmark past the library"
    [ "$(grep -c -e '--page-cache "$mode"' "$source/benchmarks/$script")" -eq 1 ] || fail "$script sets no state"
done

# The scripts take every attempt past Attempt 01 from the tool: none names one.
named=$(grep -ln "Attempt 0[2-9]\|Attempt [1-9][0-9]" "$source"/benchmarks/*.sh "$source"/benchmarks/*.py \
    "$source"/benchmarks/peers/*.js || true)
[ -z "$named" ] || fail "attempts named by hand in: $named"
echo "bench scripts: all checks passed"

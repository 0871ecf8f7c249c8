#!/bin/sh
# Smoke test of benchmarks/export_plot.py and benchmarks/export_compare.py on
# exports that the tool makes of a small file: the chart is a PNG, an export
# compared with itself in the other format changes nothing, files that are not
# exports end with one line and status 2, and on runs drawn from a seeded
# generator the comparison calls two exports of one distribution "no change"
# and finds a shift of 5% over 32 runs, with the exit codes promised.
#
#   tests/scripts/export_scripts_test.sh TOOL SOURCE-FOLDER TEMP-FOLDER
set -eu

tool=$1
source=$2
. "$(dirname "$0")/script_test_lib.sh"
script_test_enter "$3" export-scripts

"$tool" generate --lines 20000 --state 1 >/dev/null
"$tool" benchmark --attempts 0,1 --runs 5 --warmups 0 --export-json a.json --export-csv a.csv >/dev/null
"$tool" benchmark --attempts 1,2 --runs 4 --warmups 1 --order interleaved --export-json b.json >/dev/null

# The charts: PNG files, for both kinds of axis, another interval and the CSV.
plot="$source/benchmarks/export_plot.py"
[ "$(python3 "$plot" a.json a.png)" = "chart: a.png" ] || fail "plot's closing line"
python3 "$plot" b.json b.png --log --interval reading >/dev/null
python3 "$plot" a.csv c.png >/dev/null
for png in a.png b.png c.png; do
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$png is no PNG"
done

compare="$source/benchmarks/export_compare.py"
# The JSON export against the CSV export of the same runs: nothing changed.
python3 "$compare" a.json a.csv > same.txt || fail "compare of one export in two formats"
for label in "Attempt 01" "Attempt 02"; do
    grep -q "^$label .* +0.0% .* no change$" same.txt || fail "$label changed between a.json and a.csv"
done
grep -q "^after: a.csv: .*, 5 runs, grouped$" same.txt || fail "the CSV's runs and order"

# Attempts that only one export ran are named as such.
python3 "$compare" a.json b.json > two.txt
grep -q "^Attempt 01 *only before$" two.txt || fail "Attempt 01 only before"
grep -q "^Attempt 03 *only after$" two.txt || fail "Attempt 03 only after"
grep -q "^Attempt 02 " two.txt || fail "Attempt 02 in both"
grep -q "^after: b.json: .*, 4 runs, interleaved$" two.txt || fail "b.json's order"

# Files that are not exports, each refused by both scripts before it is loaded,
# with status 2 and one line that names it.
printf 'not,an\nexport,at all\n' > bad.csv
printf 'Tirana;10.8\nAnkara;-3.5\n' > measurements-like.txt
printf '{}' > empty-object.json
: > empty.json
head -c 300 a.json > truncated.json
sed 's/"schema_version": 2/"schema_version": 3/' a.json > future.json
head -n 1 a.csv > header-only.csv
# An export's beginning in a file of 5 GiB, sparse, so that it takes no room.
cp a.json huge.json
truncate -s 5G huge.json
# Runs python3 with the arguments after BAD and checks that it ended with
# status 2 and one line on standard error (so no traceback) that names BAD.
refused() {
    bad=$1
    shift
    status=0
    python3 "$@" >out.txt 2>err.txt || status=$?
    [ "$status" -eq 2 ] || fail "$* : exit $status"
    [ "$(wc -l < err.txt)" -eq 1 ] || fail "$* : $(cat err.txt)"
    grep -q "$bad: " err.txt || fail "$* : the line names no file: $(cat err.txt)"
}
for bad in bad.csv measurements-like.txt empty-object.json empty.json truncated.json future.json header-only.csv \
           huge.json missing.json; do
    refused "$bad" "$compare" a.json "$bad"
    refused "$bad" "$compare" "$bad" a.csv
    refused "$bad" "$plot" "$bad" out.png
done
python3 "$compare" huge.json a.json 2>&1 | grep -q "huge.json: 5368709120 bytes, more than an export holds" ||
    fail "the size named"
python3 "$plot" future.json out.png 2>&1 | grep -q "future.json: an export of schema version 3; this script reads versions 1 and 2$" ||
    fail "the schema version named"
python3 "$compare" a.json measurements-like.txt 2>&1 |
    grep -q "measurements-like.txt: not a stationbench export (it begins 'Tirana;10.8')$" ||
    fail "a measurements file named as such"

# Exports of seeded runs, in the tool's own layout: a.json with 32 runs an
# attempt of NAME.json, each drawn as base x shift x noise (a log-normal spread
# of 2% and, in one run of 8, a disturbance of up to 30%), the statistics
# recomputed as the tool computes them.
synthetic() {
    python3 - a.json "$@" <<'PY'
import copy, json, math, random, sys
template, seed, shift, noise, name = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
draw = random.Random(seed)
export = json.load(open(template))
export["measured_runs"] = 32
for number, attempt in enumerate(export["attempts"]):
    base = 0.1 * (number + 1)
    seconds = []
    for _ in range(32):
        value = base * (1 + shift) * math.exp(draw.gauss(0, noise))
        if draw.random() < 1 / 8:
            value *= 1 + draw.uniform(0, 0.3)
        seconds.append(value)
    model = attempt["runs"][0]
    attempt["runs"] = []
    for run, value in enumerate(seconds):
        entry = copy.deepcopy(model)
        entry["run"] = run
        entry["overall"]["seconds"] = value
        attempt["runs"].append(entry)
    ordered = sorted(seconds)
    statistics = attempt["statistics"]["overall"]
    for statistic, fraction in (("p25", 0.25), ("median", 0.5), ("p75", 0.75), ("p99", 0.99)):
        statistics[statistic]["seconds"] = ordered[int(fraction * 32)]
    statistics["min"]["seconds"], statistics["max"]["seconds"] = ordered[0], ordered[-1]
json.dump(export, open(name, "w"))
PY
}

# One distribution twice, over twenty seeds: no change, on either side.
seed=1
while [ "$seed" -le 20 ]; do
    synthetic "$seed" 0 0.02 one.json
    synthetic "$((seed + 1000))" 0 0.02 other.json
    python3 "$compare" one.json other.json --fail-on-slower > null.txt || fail "seed $seed: a slower verdict"
    [ "$(grep -c ' no change$' null.txt)" -eq 2 ] || fail "seed $seed: $(cat null.txt)"
    seed=$((seed + 1))
done

# A shift of 5% over 32 runs, both ways, is found on every seed, with the
# exit codes of --fail-on-slower.
for seed in 1 2 3 4 5; do
    synthetic "$seed" 0 0.02 base.json
    synthetic "$((seed + 1000))" 0.05 0.02 shifted.json
    status=0
    python3 "$compare" base.json shifted.json --fail-on-slower > slower.txt || status=$?
    [ "$status" -eq 1 ] || fail "seed $seed: --fail-on-slower exit $status"
    [ "$(grep -c ' slower$' slower.txt)" -eq 2 ] || fail "seed $seed: $(cat slower.txt)"
    python3 "$compare" shifted.json base.json --fail-on-slower > faster.txt || fail "seed $seed: faster is no failure"
    [ "$(grep -c ' faster$' faster.txt)" -eq 2 ] || fail "seed $seed: $(cat faster.txt)"
done

# A shift of 0.5% in runs of almost no noise is beyond doubt but below the
# least change that is named.
synthetic 7 0 0.0005 steady.json
synthetic 8 0.005 0.0005 steady_shifted.json
python3 "$compare" steady.json steady_shifted.json > small.txt
grep -q "^Attempt 01 .* +0.[45]% .* no change$" small.txt || fail "a change below 1%: $(cat small.txt)"
p=$(awk '$1 == "Attempt" && $2 == "01" { print $6 }' small.txt)
python3 -c "import sys; sys.exit(0 if float('$p') < 0.01 else 1)" || fail "the small shift was not significant: $p"
echo "export scripts: all checks passed"

#!/bin/sh
# Smoke test of benchmarks/export_plot.py and benchmarks/export_compare.py on
# exports that the tool makes of a small file: the chart is a PNG, an export
# compared with itself in the other format changes nothing, and a slower or
# faster copy is called so, beyond the spread, with the exit codes promised.
#
#   tests/scripts/export_scripts_test.sh TOOL SOURCE-FOLDER TEMP-FOLDER
set -eu

tool=$1
source=$2
mkdir -p "$3"
folder=$(mktemp -d "$3/export-scripts.XXXXXX")
trap 'rm -rf "$folder"' EXIT
cd "$folder"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

"$tool" generate --lines 20000 --state 1 >/dev/null
"$tool" benchmark --attempts 0,1 --runs 5 --warmups 0 --export-json a.json --export-csv a.csv >/dev/null
"$tool" benchmark --attempts 1,2 --runs 4 --warmups 1 --export-json b.json >/dev/null

# The charts: PNG files, for both kinds of axis and another interval.
plot="$source/benchmarks/export_plot.py"
[ "$(python3 "$plot" a.json a.png)" = "chart: a.png" ] || fail "plot's closing line"
python3 "$plot" b.json b.png --log --interval reading >/dev/null
for png in a.png b.png; do
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$png is no PNG"
done

compare="$source/benchmarks/export_compare.py"
# The JSON export against the CSV export of the same runs: nothing changed.
python3 "$compare" a.json a.csv > same.txt || fail "compare of one export in two formats"
for label in "Attempt 01" "Attempt 02"; do
    grep -q "^$label .* +0.0% .* within spread$" same.txt || fail "$label changed between a.json and a.csv"
done

# Attempts that only one export ran are named as such.
python3 "$compare" a.json b.json > two.txt
grep -q "^Attempt 01 *only before$" two.txt || fail "Attempt 01 only before"
grep -q "^Attempt 03 *only after$" two.txt || fail "Attempt 03 only after"
grep -q "^Attempt 02 " two.txt || fail "Attempt 02 in both"

# Fixed figures, so that the verdicts do not hang on this machine's noise: a
# copy of a.json with runs of 1.0 to 1.2 s, and one with every run twice as slow.
python3 - a.json fixed.json slow.json <<'PY'
import json, sys
for factor, path in ((1, sys.argv[2]), (2, sys.argv[3])):
    export = json.load(open(sys.argv[1]))
    for attempt in export["attempts"]:
        seconds = [factor * (1.0 + 0.05 * (run["run"] % 5)) for run in attempt["runs"]]
        for run, value in zip(attempt["runs"], seconds):
            run["overall"]["seconds"] = value
        ordered = sorted(seconds)
        statistics = attempt["statistics"]["overall"]
        for name, index in (("min", 0), ("p25", 1), ("median", 2), ("p75", 3), ("p99", 4), ("max", 4)):
            statistics[name]["seconds"] = ordered[index]
    json.dump(export, open(path, "w"))
PY
python3 "$compare" fixed.json slow.json > slower.txt || fail "compare without --fail-on-slower"
grep -q "^Attempt 01 .* +100.0% .* slower$" slower.txt || fail "twice as slow is slower"
status=0
python3 "$compare" fixed.json slow.json --fail-on-slower >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "--fail-on-slower exit $status"
python3 "$compare" slow.json fixed.json --fail-on-slower > faster.txt || fail "faster is no failure"
grep -q "^Attempt 02 .* -50.0% .* faster$" faster.txt || fail "half the time is faster"

# Something that is not an export.
printf 'not,an\nexport,at all\n' > bad.csv
status=0
python3 "$compare" a.json bad.csv >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a file that is no export: exit $status"
echo "export scripts: all checks passed"

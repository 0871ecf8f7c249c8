#!/usr/bin/env python3
"""Compares two benchmark exports, attempt by attempt: the change of the
median and whether the runs show it beyond their noise.

    benchmarks/export_compare.py BEFORE AFTER [--interval overall|reading|output]
                                 [--fail-on-slower]

BEFORE and AFTER are exports of `stationbench benchmark`, JSON (--export-json)
or CSV (--export-csv), schema version 1 or 2 (doc/benchmark-export.md); the
two may be of different kinds. Each is checked before it is loaded (size,
first bytes, schema version): a file that is not an export ends with one line
and status 2. Attempts are matched by their registry index (the label is
shown). The change is the ratio of the tool's medians, after / before - 1.
The verdict is "faster" or "slower" only when both hold:
- a two-sided Mann-Whitney U test of the two sets of runs gives p below
  SIGNIFICANCE (0.01; normal approximation with the correction for ties and
  for continuity), so the runs of one are rarely below the other's by chance;
- the medians differ by LEAST_CHANGE (1%) or more, a change worth naming.
Otherwise it is "no change". With fewer than about 6 runs a side no p can
fall below 0.01: take more runs (`--runs`).

Prints what the two exports were run on (a different file, processor or
processor count is pointed out), then one line per attempt. Exits with 0, or
with 1 under --fail-on-slower when an attempt got slower (a regression check
for CI); 2 for a file that is not an export.
"""
import argparse
import math
import os
import sys

# The reader beside this script, without a __pycache__ left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_reader import INTERVALS, export_read  # noqa: E402

SIGNIFICANCE = 0.01
LEAST_CHANGE = 0.01


def mann_whitney_p(first, second):
    """Two-sided p of the Mann-Whitney U test: normal approximation, average
    ranks for ties with the variance corrected for them, and a continuity
    correction. 1 when either side is empty or every value is the same."""
    n1, n2 = len(first), len(second)
    if n1 == 0 or n2 == 0:
        return 1.0
    pooled = sorted([(value, 0) for value in first] + [(value, 1) for value in second])
    n = n1 + n2
    rank_sum = 0.0
    ties = 0.0
    i = 0
    while i < n:
        j = i
        while j + 1 < n and pooled[j + 1][0] == pooled[i][0]:
            j += 1
        rank = (i + j + 2) / 2  # the average of ranks i + 1 to j + 1
        count = j - i + 1
        ties += count ** 3 - count
        rank_sum += rank * sum(1 for k in range(i, j + 1) if pooled[k][1] == 0)
        i = j + 1
    u = rank_sum - n1 * (n1 + 1) / 2
    mean = n1 * n2 / 2
    variance = n1 * n2 / 12 * ((n + 1) - ties / (n * (n - 1))) if n > 1 else 0.0
    if variance <= 0:
        return 1.0
    z = max(abs(u - mean) - 0.5, 0.0) / math.sqrt(variance)
    return math.erfc(z / math.sqrt(2))


def verdict(change, p):
    if p >= SIGNIFICANCE or abs(change) < LEAST_CHANGE:
        return "no change"
    return "slower" if change > 0 else "faster"


def main():
    parser = argparse.ArgumentParser(description="Compare two stationbench benchmark exports.")
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--interval", choices=INTERVALS, default="overall")
    parser.add_argument("--fail-on-slower", action="store_true", help="exit with 1 when an attempt got slower")
    options = parser.parse_args()

    before = export_read(options.before)
    after = export_read(options.after)
    for name, export, path in (("before", before, options.before), ("after", after, options.after)):
        print(
            f"{name}: {path}: {export['date']}, version {export['version']}, "
            f"{export['processor'] or 'unknown processor'} ({export['processor_count']} processors), "
            f"{export['file']} ({export['bytes'] if export['bytes'] is not None else 'unknown'} bytes), "
            f"{export['measured_runs']} runs, {export['order']}"
        )
    for key, what in (("file", "files"), ("bytes", "file sizes"), ("processor", "processors"),
                      ("processor_count", "processor counts")):
        if before[key] != after[key]:
            print(f"note: the exports differ in their {what}: {before[key]} and {after[key]}")

    print(f"{options.interval} seconds, the tool's medians; a change is named when the runs differ by a "
          f"two-sided Mann-Whitney U test at p < {SIGNIFICANCE} and the medians by {LEAST_CHANGE:.0%} or more")
    print(f"{'attempt':<12} {'before':>12} {'after':>12} {'change':>9} {'p':>9}  verdict")
    slower = False
    one = {attempt["index"]: attempt for attempt in before["attempts"]}
    two = {attempt["index"]: attempt for attempt in after["attempts"]}
    shared = sorted(set(one) & set(two))
    for index in shared:
        a = one[index]["statistics"][options.interval].get("median")
        b = two[index]["statistics"][options.interval].get("median")
        label = two[index]["label"]
        first = [run[options.interval] for run in one[index]["runs"]]
        second = [run[options.interval] for run in two[index]["runs"]]
        if a is None or b is None or None in first or None in second:
            print(f"{label:<12} (no seconds: the export has no tick rate)")
            continue
        change = b / a - 1 if a else float("nan")
        p = mann_whitney_p(first, second)
        outcome = verdict(change, p)
        slower = slower or outcome == "slower"
        print(f"{label:<12} {a:>12.6f} {b:>12.6f} {change * 100:>+8.1f}% {p:>9.2g}  {outcome}")
    for index in sorted(set(one) - set(two)):
        print(f"{one[index]['label']:<12} only before")
    for index in sorted(set(two) - set(one)):
        print(f"{two[index]['label']:<12} only after")
    if not shared:
        print("no attempt in both exports")
    sys.exit(1 if slower and options.fail_on_slower else 0)


if __name__ == "__main__":
    main()

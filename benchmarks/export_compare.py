#!/usr/bin/env python3
"""Compares two benchmark exports, attempt by attempt: which got faster or
slower, by how much, and whether the change lies beyond the runs' spread.

    benchmarks/export_compare.py BEFORE AFTER [--interval overall|reading|output]
                                 [--fail-on-slower]

BEFORE and AFTER are exports of `stationbench benchmark`, JSON (--export-json)
or CSV (--export-csv), schema version 2 (doc/benchmark-export.md); the two may
be of different kinds. Attempts are matched by their registry index (the label
is shown). For each interval the medians are compared: the change is
after / before − 1. The spread is the interquartile range (25% to 75%) of each
export's runs: a change counts as "faster" or "slower" only when the two ranges
do not overlap, and as "within spread" otherwise; with 1 to 3 runs the
quartiles are single runs, so take more runs to trust a verdict.

Prints what the two exports were run on (a different file, processor or
processor count is pointed out), then one line per attempt. Exits with 0, or
with 1 under --fail-on-slower when an attempt is slower beyond the spread (a
regression check for CI); 2 for unusable input.
"""
import argparse
import csv
import json
import sys

SCHEMA_VERSION = 2
INTERVALS = ("reading", "output", "overall")
STATISTICS = ("average", "standard_deviation", "min", "p25", "median", "p75", "p99", "max")


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


def load_json(path, text):
    export = json.loads(text)
    if export.get("schema_version") != SCHEMA_VERSION:
        fail(f"{path}: schema version {export.get('schema_version')!r}, not {SCHEMA_VERSION}")
    attempts = {}
    for attempt in export["attempts"]:
        attempts[attempt["index"]] = {
            "label": attempt["label"],
            "statistics": {
                interval: {name: value["seconds"] for name, value in attempt["statistics"][interval].items()}
                for interval in INTERVALS
            },
            "runs": len(attempt["runs"]),
        }
    return {
        "date": export["date"],
        "version": export["tool"]["version"],
        "processor": export["machine"]["processor"],
        "processor_count": export["machine"]["processor_count"],
        "file": export["file"]["path"],
        "bytes": export["file"]["bytes"],
        "attempts": attempts,
    }


def csv_number(text):
    return float(text) if text != "" else None


def load_csv(path, text):
    rows = list(csv.DictReader(text.splitlines(keepends=True)))
    if not rows:
        fail(f"{path}: no rows")
    first = rows[0]
    if first.get("schema_version") != str(SCHEMA_VERSION):
        fail(f"{path}: schema version {first.get('schema_version')!r}, not {SCHEMA_VERSION}")
    attempts = {}
    for row in rows:
        attempt = attempts.setdefault(
            int(row["attempt_index"]),
            {"label": row["attempt_label"], "statistics": {interval: {} for interval in INTERVALS}, "runs": 0},
        )
        if row["row"] == "run":
            attempt["runs"] += 1
        elif row["row"] in STATISTICS:
            for interval in INTERVALS:
                attempt["statistics"][interval][row["row"]] = csv_number(row[f"{interval}_seconds"])
    return {
        "date": first["date"],
        "version": first["tool_version"],
        "processor": first["processor"] or None,
        "processor_count": int(first["processor_count"]),
        "file": first["file_path"],
        "bytes": int(first["file_bytes"]) if first["file_bytes"] else None,
        "attempts": attempts,
    }


def load_export(path):
    try:
        with open(path, encoding="utf-8", newline="") as file:
            text = file.read()
    except OSError as error:
        fail(f"{path}: {error.strerror}")
    try:
        if text.lstrip().startswith("{"):
            return load_json(path, text)
        return load_csv(path, text)
    except (KeyError, ValueError, TypeError) as error:
        fail(f"{path}: not a stationbench export ({error!r})")


def verdict(before, after):
    """Faster, slower or within spread, by the interquartile ranges."""
    if after["p75"] < before["p25"]:
        return "faster"
    if after["p25"] > before["p75"]:
        return "slower"
    return "within spread"


def main():
    parser = argparse.ArgumentParser(description="Compare two stationbench benchmark exports.")
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--interval", choices=INTERVALS, default="overall")
    parser.add_argument("--fail-on-slower", action="store_true", help="exit with 1 when an attempt got slower")
    options = parser.parse_args()

    before = load_export(options.before)
    after = load_export(options.after)
    for name, export, path in (("before", before, options.before), ("after", after, options.after)):
        print(
            f"{name}: {path}: {export['date']}, version {export['version']}, "
            f"{export['processor'] or 'unknown processor'} ({export['processor_count']} processors), "
            f"{export['file']} ({export['bytes'] if export['bytes'] is not None else 'unknown'} bytes)"
        )
    for key, what in (("file", "files"), ("bytes", "file sizes"), ("processor", "processors"),
                      ("processor_count", "processor counts")):
        if before[key] != after[key]:
            print(f"note: the exports differ in their {what}: {before[key]} and {after[key]}")

    print(f"{options.interval} seconds, medians; spread: 25% to 75% of the runs")
    print(f"{'attempt':<12} {'before':>12} {'after':>12} {'change':>9}  {'before spread':<23} {'after spread':<23} verdict")
    slower = False
    shared = sorted(set(before["attempts"]) & set(after["attempts"]))
    for index in shared:
        one = before["attempts"][index]
        two = after["attempts"][index]
        a = one["statistics"][options.interval]
        b = two["statistics"][options.interval]
        if any(a.get(name) is None or b.get(name) is None for name in ("p25", "median", "p75")):
            print(f"{two['label']:<12} (no seconds: the export has no tick rate)")
            continue
        change = b["median"] / a["median"] - 1 if a["median"] else float("nan")
        outcome = verdict(a, b)
        slower = slower or outcome == "slower"
        print(
            f"{two['label']:<12} {a['median']:>12.6f} {b['median']:>12.6f} {change * 100:>+8.1f}%  "
            f"{a['p25']:.6f}-{a['p75']:.6f}{'':<4} {b['p25']:.6f}-{b['p75']:.6f}{'':<4} {outcome}"
        )
    for index in sorted(set(before["attempts"]) - set(after["attempts"])):
        print(f"{before['attempts'][index]['label']:<12} only before")
    for index in sorted(set(after["attempts"]) - set(before["attempts"])):
        print(f"{after['attempts'][index]['label']:<12} only after")
    if not shared:
        print("no attempt in both exports")
    sys.exit(1 if slower and options.fail_on_slower else 0)


if __name__ == "__main__":
    main()

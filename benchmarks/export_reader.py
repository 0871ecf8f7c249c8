"""Reads an export of `stationbench benchmark` (--export-json or --export-csv,
doc/benchmark-export.md) for the scripts of benchmarks/, after checking what
it was given: its size, its first bytes and its schema version, before any of
it is loaded, so that a measurements file or another large file given by
mistake ends at once with one line rather than filling the memory.

    export_read(path) -> dict

The dict holds what the scripts use, the same from JSON and CSV:
schema_version, date, version, processor, processor_count, file, bytes,
warmup_runs, measured_runs, order ("grouped" for version 1, which had no
other), page_cache (the mode of `--page-cache`, "as-is" for version 1), and
attempts in the order they ran, each with index, label, runs (a list, per run
a dict of interval -> seconds or None, and cached_fraction and
large_folio_fraction, the page cache as the run began, 0 to 1 or None) and
statistics (interval -> statistic -> seconds or None). A file that is not an export ends the
script with status 2 and one line on standard error.

order_statistic(values, percent) is the tool's: the sorted values at index
floor(percent x N / 100) (the last for 100), and median(values) its 50%, so
the upper middle one of an even count.
"""
import csv
import json
import os
import re
import sys

SCHEMA_VERSIONS = (1, 2)
INTERVALS = ("reading", "output", "overall")
STATISTICS = ("average", "standard_deviation", "min", "p25", "median", "p75", "p99", "max")
# The largest export the tool writes: 1,000,000 runs of every attempt at a few
# hundred bytes a run stays far below this.
EXPORT_BYTES_MAX = 4 << 30
# What is read to decide the kind before the whole file is.
HEAD_BYTES = 4096
CSV_HEADER_START = "schema_version,date,tool_version,processor,processor_count,ticks_per_second,file_path,"
JSON_START = re.compile(r'\A\s*\{\s*"schema_version"\s*:\s*(-?[0-9]+)\s*,')


def order_statistic(values, percent):
    ordered = sorted(values)
    return ordered[min(len(ordered) * percent // 100, len(ordered) - 1)]


def median(values):
    return order_statistic(values, 50)


def export_refuse(path, reason):
    print(f"{os.path.basename(sys.argv[0])}: {path}: {reason}", file=sys.stderr)
    sys.exit(2)


def export_kind(path):
    """'json' or 'csv' with its schema version, from the file's size and first
    bytes; anything else ends the script."""
    try:
        size = os.path.getsize(path)
        with open(path, "rb") as file:
            head = file.read(HEAD_BYTES)
    except OSError as error:
        export_refuse(path, error.strerror or str(error))
    if size == 0:
        export_refuse(path, "empty, not a stationbench export")
    if size > EXPORT_BYTES_MAX:
        export_refuse(path, f"{size} bytes, more than an export holds: not a stationbench export")
    text = head.decode("utf-8", errors="replace")
    match = JSON_START.match(text)
    if match:
        kind, version = "json", int(match.group(1))
    elif text.startswith(CSV_HEADER_START):
        row = text.split("\n", 2)
        version_text = row[1].split(",", 1)[0].strip() if len(row) > 1 else ""
        if not version_text.isdigit():
            export_refuse(path, "a CSV export's header without rows")
        kind, version = "csv", int(version_text)
    else:
        first = text.split("\n", 1)[0][:60]
        export_refuse(path, f"not a stationbench export (it begins {first!r})")
    if version not in SCHEMA_VERSIONS:
        known = " and ".join(str(v) for v in SCHEMA_VERSIONS)
        export_refuse(path, f"an export of schema version {version}; this script reads versions {known}")
    return kind, version


def export_from_json(text):
    export = json.loads(text)
    attempts = []
    for attempt in export["attempts"]:
        attempts.append({
            "index": attempt["index"],
            "label": attempt["label"],
            "runs": [dict({interval: run[interval]["seconds"] for interval in INTERVALS},
                          cached_fraction=run.get("cached_fraction"),
                          large_folio_fraction=run.get("large_folio_fraction")) for run in attempt["runs"]],
            "statistics": {
                interval: {name: value["seconds"] for name, value in attempt["statistics"][interval].items()}
                for interval in INTERVALS
            },
        })
    return {
        "schema_version": export["schema_version"],
        "date": export["date"],
        "version": export["tool"]["version"],
        "processor": export["machine"]["processor"],
        "processor_count": export["machine"]["processor_count"],
        "file": export["file"]["path"],
        "bytes": export["file"]["bytes"],
        "warmup_runs": export["warmup_runs"],
        "measured_runs": export["measured_runs"],
        "order": export.get("order", "grouped"),
        "page_cache": export.get("page_cache", "as-is"),
        "attempts": attempts,
    }


def csv_seconds(text):
    return float(text) if text != "" else None


def export_from_csv(text):
    rows = list(csv.DictReader(text.splitlines(keepends=True)))
    first = rows[0]
    attempts = {}
    for row in rows:
        attempt = attempts.setdefault(int(row["attempt_index"]), {
            "index": int(row["attempt_index"]),
            "label": row["attempt_label"],
            "runs": [],
            "statistics": {interval: {} for interval in INTERVALS},
        })
        if row["row"] == "run":
            attempt["runs"].append(dict({interval: csv_seconds(row[f"{interval}_seconds"]) for interval in INTERVALS},
                                        cached_fraction=csv_seconds(row.get("cached_fraction", "")),
                                        large_folio_fraction=csv_seconds(row.get("large_folio_fraction", ""))))
        elif row["row"] in STATISTICS:
            for interval in INTERVALS:
                attempt["statistics"][interval][row["row"]] = csv_seconds(row[f"{interval}_seconds"])
        else:
            raise ValueError(f"a row of kind {row['row']!r}")
    return {
        "schema_version": int(first["schema_version"]),
        "date": first["date"],
        "version": first["tool_version"],
        "processor": first["processor"] or None,
        "processor_count": int(first["processor_count"]),
        "file": first["file_path"],
        "bytes": int(first["file_bytes"]) if first["file_bytes"] else None,
        "warmup_runs": int(first["warmup_runs"]),
        "measured_runs": int(first["measured_runs"]),
        "order": first.get("order", "grouped"),
        "page_cache": first.get("page_cache", "as-is"),
        "attempts": list(attempts.values()),
    }


def export_read(path):
    kind, _ = export_kind(path)
    try:
        with open(path, encoding="utf-8", newline="") as file:
            text = file.read()
        return export_from_json(text) if kind == "json" else export_from_csv(text)
    except OSError as error:
        export_refuse(path, error.strerror or str(error))
    except (KeyError, ValueError, TypeError, IndexError, AttributeError) as error:
        export_refuse(path, f"not a whole stationbench export ({type(error).__name__}: {error})")

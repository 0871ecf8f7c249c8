#!/usr/bin/env python3
"""The tables of the bench scripts, from the tool's own exports: every
median is the tool's (export_reader.median, the sorted runs at floor(N / 2)),
every ratio one of medians, as the export's own speed-ups are. Prints figures
and decides nothing.

    bench_report.py merge OUT.json EXPORT.json...
        One JSON export of the runs of several (rounds of one benchmark run
        between other programs), each attempt's runs in the order given, the
        statistics and speed-ups made again from them as the tool makes them.
    bench_report.py attempts EXPORT ATTEMPTS VERIFY LINES STATE IN_PLACE BY_OFFSET
        The table of attempts.sh. IN_PLACE and BY_OFFSET: the seconds of the
        read-limit probe's runs each way, separated by commas.
    bench_report.py scaling ATTEMPTS VERIFY BYTES COUNT:EXPORT:IN_PLACE:BY_OFFSET:STATE ...
        The table of attempts_scaling.sh, tab-separated, one row a program and
        processor count.
    bench_report.py reading EXPORT LINES BYTES STATE REFERENCE_SECONDS...
        The summary of reading_speed.sh.
    bench_report.py peers EXPORT ATTEMPTS WORK RUNS STATE
        The timings of peers.sh: the attempts' from EXPORT, the peers' from
        WORK/PEER_R.json and WORK/PEER_R.ns (R from 1 to RUNS).

ATTEMPTS is what `stationbench attempts` printed (a header line, then one
tab-separated row per attempt); VERIFY what `stationbench verify` printed.
STATE is how the page cache held the file beside the programs that are not
the tool (the probes, the peers), as `page_cache_shares` of bench_lib.sh gives
it ("100.0% / 99.8%": cached, and of that in large folios); the attempts' state
is the one their runs began with, from the export.
"""
import json
import os
import sys

# The reader beside this script, without a __pycache__ left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_reader import INTERVALS, STATISTICS, export_kind, export_read, median, order_statistic  # noqa: E402

PEERS = (("duckdb", "DuckDB"), ("polars", "Polars"))
STATISTIC_PERCENTS = {"min": 0, "p25": 25, "median": 50, "p75": 75, "p99": 99, "max": 100}


def attempts_rows(path):
    """The rows of `stationbench attempts`, each a dict by the header's names."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines()
    header = lines[0].split("\t")
    rows = [dict(zip(header, line.split("\t"))) for line in lines[1:] if line]
    for row in rows:
        row["index"] = int(row["index"])
        row["measured_against"] = None if row["measured_against"] == "-" else int(row["measured_against"])
    return rows


def verify_agreement(path, rows):
    """Label -> whether verify found its result line the same as Attempt 01's
    (the first row's, the reference, which agrees with itself)."""
    reference = rows[0]["label"]
    agreed = {reference: True}
    with open(path, encoding="utf-8") as file:
        for line in file.read().splitlines():
            label, _, verdict = line.partition(" - ")
            agreed[label] = verdict == f"same result line as {reference}"
    return agreed


def statistics_of(values):
    """The tool's statistics of the values (ticks or seconds), as the export
    holds them: average (rounded down for whole ticks), standard deviation
    over N - 1, and the order statistics."""
    count = len(values)
    mean = sum(values) / count
    statistics = {name: order_statistic(values, percent) for name, percent in STATISTIC_PERCENTS.items()}
    statistics["average"] = sum(values) // count if isinstance(values[0], int) else mean
    deviation = sum((v - mean) ** 2 for v in values) / (count - 1) if count > 1 else 0.0
    statistics["standard_deviation"] = deviation ** 0.5
    return {name: statistics[name] for name in STATISTICS}


def merge(out, paths):
    for path in paths:
        if export_kind(path)[0] != "json":
            sys.exit(f"{path}: merge reads JSON exports")
    exports = [json.load(open(path, encoding="utf-8")) for path in paths]
    merged = exports[0]
    merged["schema_version"] = 2
    by_index = {attempt["index"]: attempt for attempt in merged["attempts"]}
    for export in exports[1:]:
        for attempt in export["attempts"]:
            if attempt["index"] not in by_index:
                by_index[attempt["index"]] = attempt
                merged["attempts"].append(attempt)
            else:
                by_index[attempt["index"]]["runs"] += attempt["runs"]
    # Rounds of one run each follow one another as the interleaved order does.
    rounds = all(export["measured_runs"] == 1 or export.get("order") == "interleaved" for export in exports)
    merged["order"] = "interleaved" if rounds else "grouped"
    merged["measured_runs"] = max(len(attempt["runs"]) for attempt in merged["attempts"])
    for attempt in merged["attempts"]:
        for number, run in enumerate(attempt["runs"]):
            run["run"] = number
        statistics = {}
        for interval in INTERVALS:
            ticks = statistics_of([run[interval]["ticks"] for run in attempt["runs"]])
            known = [run[interval]["seconds"] for run in attempt["runs"]]
            seconds = statistics_of(known) if None not in known else {name: None for name in STATISTICS}
            statistics[interval] = {name: {"ticks": ticks[name], "seconds": seconds[name]} for name in STATISTICS}
        attempt["statistics"] = statistics
    medians = {attempt["index"]: attempt["statistics"]["overall"]["median"]["ticks"] for attempt in merged["attempts"]}
    slowest = max(medians.values())
    for attempt in merged["attempts"]:
        own = medians[attempt["index"]]
        attempt["speedup_over_attempt_01"] = medians[0] / own if 0 in medians and own else None
        attempt["speedup_over_slowest"] = slowest / own if own else None
    with open(out, "w", encoding="utf-8") as file:
        json.dump(merged, file, indent=1)
        file.write("\n")


def overall_seconds(attempt):
    return [run["overall"] for run in attempt["runs"]]


def share_text(fraction):
    """A share as the tool prints it, rounded down to a tenth of a percent."""
    return "?" if fraction is None else f"{int(fraction * 1000 + 1e-9) / 10:.1f}%"


def runs_state(attempt):
    """How the page cache held the file as the attempt's runs began: the
    least share cached and the least share of it in large folios over its
    runs, "100.0% / 99.8%"."""
    def least(name):
        shares = [run.get(name) for run in attempt["runs"]]
        return None if not shares or None in shares else min(shares)
    return f"{share_text(least('cached_fraction'))} / {share_text(least('large_folio_fraction'))}"


def seconds_list(text):
    return [float(value) for value in text.split(",") if value]


def by_index(export):
    return {attempt["index"]: attempt for attempt in export["attempts"]}


def ratio_text(ratio):
    return "-" if ratio is None else f"{ratio:.2f}x"


def attempts_table(export_path, attempts_path, verify_path, lines, probe_state, in_place, by_offset):
    export = export_read(export_path)
    rows = attempts_rows(attempts_path)
    agreed = verify_agreement(verify_path, rows)
    ran = by_index(export)
    bytes_ = export["bytes"]
    limit = min(median(in_place), median(by_offset))
    first = median(overall_seconds(ran[0])) if 0 in ran else None
    print(f"{'':<12} {'best s':>9} {'median s':>9} {'ns/line':>8} {'GB/s':>6} {'vs Att. 01':>10} {'vs limit':>9}"
          f"  {'page cache':<15}  {'line':<4}  vs the one it is measured against")

    def show(title, seconds, state, line, against):
        best, middle = min(seconds), median(seconds)
        print(f"{title:<12} {best:>9.4f} {middle:>9.4f} {middle * 1e9 / lines:>8.2f} {bytes_ / middle / 1e9:>6.2f}"
              f" {ratio_text(first / middle if first else None):>10} {ratio_text(middle / limit):>9}  {state:<15}"
              f"  {line:<4}  {against}")

    for row in rows:
        if row["index"] not in ran:
            continue
        seconds = overall_seconds(ran[row["index"]])
        against = "-"
        prior = row["measured_against"]
        if prior is not None and prior in ran:
            ratio = median(overall_seconds(ran[prior])) / median(seconds)
            against = f"{ratio:.2f}x over {ran[prior]['label']}"
        show(row["label"], seconds, runs_state(ran[row["index"]]), "yes" if agreed.get(row["label"]) else "NO", against)
    for title, seconds in (("probe", in_place), ("probe pread", by_offset)):
        show(title, seconds, probe_state, "-", "the read limit" if median(seconds) == limit else "-")
    print(f"Seconds: the tool's median and the best of {export['measured_runs']} runs ({export['order']}, page cache"
          f" {export['page_cache']}); ns/line\nand GB/s of the median. vs Att. 01: Attempt 01's median over its own;"
          " vs limit: its median over the\nread limit, the faster probe's (probe: in place, probe pread: by offset);"
          " vs the one it is measured\nagainst: that attempt's median over its own (the rows of `stationbench"
          " attempts`). page cache: the\nshare of the file cached / of that in large folios, the least as the"
          " attempt's runs began (the\nprobes': after their runs). line: yes when `stationbench verify` found its"
          " result line the same as\nAttempt 01's.")


def scaling_table(attempts_path, verify_path, bytes_, measured):
    rows = attempts_rows(attempts_path)
    agreed = verify_agreement(verify_path, rows)
    labels = {row["index"]: row["label"] for row in rows}
    counts = []
    medians = {}
    bests = {}
    states = {}
    for entry in measured:
        count, export_path, in_place, by_offset, probe_state = entry.split(":", 4)
        count = int(count)
        counts.append(count)
        for index, attempt in by_index(export_read(export_path)).items():
            medians[index, count] = median(overall_seconds(attempt))
            bests[index, count] = min(overall_seconds(attempt))
            states[index, count] = runs_state(attempt)
        for probe, seconds in (("probe", in_place), ("probe pread", by_offset)):
            medians[probe, count] = median(seconds_list(seconds))
            bests[probe, count] = min(seconds_list(seconds))
            states[probe, count] = probe_state
    print("# program\tthreads\tbest_seconds\tmedian_seconds\tGB/s\tspeed-up\tefficiency\tvs_limit\t"
          "line_as_attempt_01\tvs_the_one_it_is_measured_against\tpage_cache")
    programs = [row["index"] for row in rows if (row["index"], counts[0]) in medians] + ["probe", "probe pread"]
    for program in programs:
        measured_row = next((row for row in rows if row["index"] == program), None)
        for count in counts:
            middle = medians[program, count]
            speedup = medians[program, counts[0]] / middle
            against = "-"
            prior = measured_row["measured_against"] if measured_row else None
            if prior is not None and (prior, count) in medians:
                against = f"{medians[prior, count] / middle:.2f}x over {labels[prior]}"
            title = labels[program] if measured_row else program
            limit = min(medians["probe", count], medians["probe pread", count])
            vs_limit = f"{middle / limit:.2f}" if measured_row else "-"
            line = ("yes" if agreed.get(title) else "NO") if measured_row else "-"
            print(f"{title}\t{count}\t{bests[program, count]:.4f}\t{middle:.4f}\t{bytes_ / middle / 1e9:.2f}\t"
                  f"{speedup:.2f}\t{speedup / count:.2f}\t{vs_limit}\t{line}\t{against}\t{states[program, count]}")


def reading_summary(export_path, lines, bytes_, reference_state, reference_seconds):
    export = export_read(export_path)
    attempt = by_index(export)[0]
    for title, seconds, state in ((f"{attempt['label']} (Reading)", [run["reading"] for run in attempt["runs"]],
                                   f"as its runs began {runs_state(attempt)}"),
                                  ("C reference, cc -O2", reference_seconds, f"after its runs {reference_state}")):
        middle = median(seconds)
        print(f"{title:<24} best {min(seconds) * 1e9 / lines:.2f} ns/line, median {middle * 1e9 / lines:.2f} ns/line"
              f" ({bytes_ / middle / 1e9:.2f} GB/s at the median); page cache {state}")


def peers_timings(export_path, attempts_path, work, runs, peers_state):
    export = export_read(export_path)
    rows = attempts_rows(attempts_path)
    ran = by_index(export)
    attempts = [(row, overall_seconds(ran[row["index"]])) for row in rows if row["index"] in ran]
    peers = []
    for key, title in PEERS:
        queries = []
        processes = []
        first = None
        for run in range(1, runs + 1):
            try:
                with open(os.path.join(work, f"{key}_{run}.json"), encoding="utf-8") as file:
                    result = json.load(file)
            except OSError:
                continue
            first = first or result
            queries.append(result["query_seconds"])
            with open(os.path.join(work, f"{key}_{run}.ns"), encoding="utf-8") as file:
                processes.append(int(file.read()) / 1e9)
        peers.append((title, queries, processes, first))
    of_runs = f"the tool's median of {runs} runs" if runs > 1 else "one run"
    width = max([8] + [len(row["label"]) + len(str(row["index"])) + 10 for row, _ in attempts]) + 1
    print(f'our tool ("Overall" of `stationbench benchmark`, {of_runs}, {export["order"]}, page cache'
          f' {export["page_cache"]}; the page cache as the runs began: cached / in large folios, the least):')
    for row, seconds in attempts:
        print(f"  {row['label'] + ' (`run ' + str(row['index']) + '`)':<{width}} {median(seconds):>9.3f} s"
              f"  (best {min(seconds):.3f} s)  page cache {runs_state(ran[row['index']])}")
    print(f"peers (wall time of the query, {of_runs}; whole process in brackets; page cache after their runs:"
          f" {peers_state}):")
    for title, queries, processes, first in peers:
        if not queries:
            print(f"  {title:<{width}}    failed (see its messages above)")
            continue
        threads = f"{first['threads']} threads" if first.get("threads") else "its default threads (one per processor)"
        peak = max(first.get("max_rss_kib", 0), 0) // 1024
        print(f"  {title:<{width}} {median(queries):>9.3f} s  (process {median(processes):.3f} s, peak RSS of the"
              f" first {peak} MiB)  {first['version']}, {threads}")
    print("peer / attempt (the peer's median query seconds over the attempt's median \"Overall\" seconds;"
          " above 1: the attempt is faster):")
    print("  " + " " * 8 + "".join(f"{row['label']:>12}" for row, _ in attempts))
    for title, queries, _, _ in peers:
        ratios = [ratio_text(median(queries) / median(seconds) if queries else None) for _, seconds in attempts]
        print("  " + f"{title:<8}" + "".join(f"{ratio:>12}" for ratio in ratios))
    every = [(row, seconds) for row, seconds in attempts if row["threads"] == "all"]
    if every:
        print("the attempts on every processor against the peers (the same ratio):")
        for row, seconds in every:
            against = [f"{title} by {ratio_text(median(queries) / median(seconds) if queries else None)}"
                       for title, queries, _, _ in peers]
            print(f"  {row['label']} is faster than " + ", than ".join(against))
        for row, seconds in every:
            prior = row["measured_against"]
            if prior is None or prior not in ran:
                continue
            ratio = median(overall_seconds(ran[prior])) / median(seconds)
            print(f"  {row['label']} over {ran[prior]['label']} ({ran[prior]['label']}'s median \"Overall\" seconds"
                  f" over its own): {ratio:.2f}x")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "merge" and len(arguments) >= 2:
        merge(arguments[0], arguments[1:])
    elif command == "attempts" and len(arguments) == 7:
        attempts_table(arguments[0], arguments[1], arguments[2], int(arguments[3]), arguments[4],
                       seconds_list(arguments[5]), seconds_list(arguments[6]))
    elif command == "scaling" and len(arguments) >= 4:
        scaling_table(arguments[0], arguments[1], int(arguments[2]), arguments[3:])
    elif command == "reading" and len(arguments) >= 5:
        reading_summary(arguments[0], int(arguments[1]), int(arguments[2]), arguments[3],
                        [float(v) for v in arguments[4:]])
    elif command == "peers" and len(arguments) == 5:
        peers_timings(arguments[0], arguments[1], arguments[2], int(arguments[3]), arguments[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

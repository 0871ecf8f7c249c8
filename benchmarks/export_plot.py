#!/usr/bin/env python3
"""Charts a benchmark export: every measured run's seconds, by run, one series
per attempt, with each attempt's median as a dashed line.

    benchmarks/export_plot.py EXPORT OUT.png [--interval overall|reading|output]
                              [--log] [--title TEXT]

EXPORT is what `stationbench benchmark --export-json` or `--export-csv` wrote
(schema version 1 or 2, doc/benchmark-export.md), checked before it is loaded
(size, first bytes, schema version): a file that is not an export ends with
one line and status 2. The median line is the tool's median. The chart is made by gnuplot (the
pngcairo terminal); the figures it draws go to a temporary folder that is
removed afterwards. --log puts seconds on a logarithmic axis, which keeps
attempts of very different speeds apart. Prints the chart's path.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# The reader beside this script, without a __pycache__ left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_reader import INTERVALS, export_read  # noqa: E402


def gnuplot_text(text):
    """A gnuplot string in double quotes."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    parser = argparse.ArgumentParser(description="Chart a stationbench benchmark export with gnuplot.")
    parser.add_argument("export", help="the JSON or CSV export")
    parser.add_argument("png", help="the chart to write")
    parser.add_argument("--interval", choices=INTERVALS, default="overall")
    parser.add_argument("--log", action="store_true", help="seconds on a logarithmic axis")
    parser.add_argument("--title", help="the chart's title (default: the file, processor and date)")
    options = parser.parse_args()

    export = export_read(options.export)
    if shutil.which("gnuplot") is None:
        sys.exit("gnuplot is needed (scripts/install-packages.sh installs it)")
    attempts = export["attempts"]
    if not attempts:
        sys.exit(f"{options.export}: no attempts")

    size = f"{export['bytes'] / 1e6:.1f} MB" if export["bytes"] is not None else "unknown size"
    title = options.title or (
        f"{os.path.basename(export['file'])} ({size}) on {export['processor'] or 'an unknown processor'}, "
        f"{export['processor_count']} processors, {export['date']}, {export['order']}"
    )

    with tempfile.TemporaryDirectory(prefix="stationbench-plot.") as folder:
        series = []
        for number, attempt in enumerate(attempts):
            data = os.path.join(folder, f"attempt-{number}.tsv")
            with open(data, "w", encoding="utf-8") as out:
                for run, seconds in enumerate(run[options.interval] for run in attempt["runs"]):
                    if seconds is not None:
                        out.write(f"{run}\t{seconds!r}\n")
            median = attempt["statistics"][options.interval]["median"]
            series.append((data, attempt["label"], median, number + 1))

        runs = export["measured_runs"]
        plots = []
        for data, label, median, colour in series:
            plots.append(
                f"{gnuplot_text(data)} using 1:2 with linespoints lw 1.5 pt 7 ps 0.8 lc {colour} "
                f"title {gnuplot_text(f'{label} (median {median:.6g} s)' if median is not None else label)}"
            )
            if median is not None:
                plots.append(f"{median!r} with lines dt 2 lw 1.5 lc {colour} notitle")
        script = "\n".join(
            [
                'set terminal pngcairo size 1000,600 font "sans,11"',
                f"set output {gnuplot_text(options.png)}",
                f"set title {gnuplot_text(title)} noenhanced",
                'set xlabel "measured run"',
                f'set ylabel "{options.interval.capitalize()} seconds"',
                "set key below noenhanced",
                "set grid",
                f"set xrange [-0.5:{runs - 0.5}]",
                "set logscale y" if options.log else "set yrange [0:*]",
                "plot " + ", \\\n     ".join(plots),
                "",
            ]
        )
        result = subprocess.run(["gnuplot"], input=script, text=True, capture_output=True)
        if result.returncode != 0:
            sys.stderr.write(result.stderr)
            sys.exit(f"gnuplot failed ({result.returncode})")
    print(f"chart: {options.png}")


if __name__ == "__main__":
    main()

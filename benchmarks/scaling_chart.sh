#!/bin/sh
# Draws the chart of attempts_scaling.sh with gnuplot: GB/s against the
# processors of the affinity mask, one line for each program of the table
# (the attempts and the read-limit probe), its seconds on the most processors
# in the legend.
#
#   benchmarks/scaling_chart.sh TSV PNG TITLE [SUBTITLE]
#
# TSV: the table that attempts_scaling.sh writes, tab-separated, "#" lines
# left out: program, threads, best seconds, median seconds, GB/s of the median,
# and more columns that the chart does not use; the rows of a program
# together, in order of threads. The read-limit probe's rows, "probe" (in
# place) and "probe pread" (by offset), are drawn dashed and dotted in grays.
# Writes PNG (a 1000 by 650 pixel image), or ends with gnuplot's status.
set -eu

if [ $# -lt 3 ]; then
    echo "usage: $0 TSV PNG TITLE [SUBTITLE]" >&2
    exit 2
fi
tsv=$1
png=$2
title=$3
subtitle=${4:-}
command -v gnuplot >/dev/null 2>&1 || { echo "needs gnuplot" >&2; exit 1; }

# The texts reach awk through the environment, which keeps their backslashes,
# and gnuplot in single quotes, which keep everything but a doubled quote.
commands=$(CHART_PNG=$png CHART_TITLE=$title CHART_SUBTITLE=$subtitle awk -F'\t' '
    function quoted(text) { gsub(/\047/, "\047\047", text); return "\047" text "\047" }
    /^#/ || NF < 5 { next }
    {
        if (!($1 in block)) { block[$1] = ++programs; name[programs] = $1 }
        b = block[$1]
        rows[b] = rows[b] $2 " " $5 "\n"
        last_threads[b] = $2; last_seconds[b] = $4
        if (lowest == "" || $2 < lowest) lowest = $2
        if ($2 > highest) highest = $2
        if ($5 > top) top = $5
        if (!($2 in tic)) { tic[$2] = 1; tics = tics (tics == "" ? "" : ", ") $2 }
    }
    END {
        if (programs == 0) { print "no rows to draw" > "/dev/stderr"; exit 1 }
        if (top <= 0) top = 1
        print "set terminal pngcairo size 1000,650 font \"sans,11\""
        print "set output " quoted(ENVIRON["CHART_PNG"])
        print "set termoption noenhanced"
        subtitle = ENVIRON["CHART_SUBTITLE"]
        print "set title " quoted(ENVIRON["CHART_TITLE"]) (subtitle == "" ? "" : " . \"\\n\" . " quoted(subtitle))
        print "set xlabel \"processors in the affinity mask (threads)\""
        print "set ylabel \"GB/s (bytes of the file over the median seconds)\""
        print "set logscale x 2"
        printf "set xrange [%g:%g]\n", lowest / 1.25, highest * 1.25
        printf "set yrange [0:%g]\n", top * 1.15
        print "set xtics (" tics ")"
        print "set grid"
        print "set key top left box opaque reverse Left"
        for (b = 1; b <= programs; b += 1) {
            print "$rows" b " << EOD"
            printf "%s", rows[b]
            print "EOD"
        }
        plot = "plot"
        for (b = 1; b <= programs; b += 1) {
            style = name[b] == "probe" ? "with linespoints dt 2 lw 2 pt 6 lc rgb \"gray40\"" \
                  : name[b] == "probe pread" ? "with linespoints dt 3 lw 2 pt 4 lc rgb \"gray60\"" \
                                             : "with linespoints lw 2 pt 7"
            title = name[b] == "probe" ? "read limit, in place" \
                  : name[b] == "probe pread" ? "read limit, by offset" : name[b]
            label = sprintf("%s: %.3f s on %s", title, last_seconds[b], last_threads[b])
            plot = plot (b == 1 ? " " : ", ") "$rows" b " using 1:2 " style " title " quoted(label)
        }
        print plot
    }' "$tsv")
printf '%s\n' "$commands" | gnuplot

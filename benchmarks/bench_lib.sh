# What the bench scripts share, sourced once repo is set (the source tree):
#
#   bench_outside_source_tree PATH WHAT   ends the script when PATH lies in the source tree
#   bench_build TARGET...                 a Release build in $repo/build of the targets;
#                                         sets build and tool (its stationbench)
#   bench_program NAME                    the path of a program built under build
#   bench_folder_make                     refuses a folder in the source tree, makes it
#                                         and leaves its absolute path in folder
#   bench_measurements FOLDER LINES       FOLDER/measurements.txt of LINES lines, made with
#                                         `generate --lines` unless it has that many
#   bench_input SOURCE                    LINES: that file, made once in
#                                         ${TMPDIR:-/tmp}/stationbench-bench-LINES; FILE: an
#                                         existing measurements file, only read. Leaves file
#                                         (absolute), bytes and lines (counted for a FILE)
#   page_cache_state WHEN FILE            "WHEN, page cache: ..." from
#                                         stationbench_page_cache_state, or why not
#   page_cache_shares FILE                the same in short: "100.0% / 99.8%", the share
#                                         cached / of that in large folios ("?" unknown)
#   bench_page_cache_modes                the states to measure in, from PAGE_CACHE (default
#                                         "large small"), into modes; ends the script on
#                                         any but as-is, large and small
#   bench_page_cache_title MODE           the state a mode asks for, in words
#   bench_attempts OUT                    what `stationbench attempts` prints, into OUT, after
#                                         checking its header
#   bench_attempts_where COLUMN VALUE OUT the indices of the rows of OUT whose COLUMN is VALUE
#   bench_attempt_label INDEX OUT         the label of the row of that index
#   bench_attempt_labels INDICES OUT      the labels of those indices (separated by commas),
#                                         or of every row when INDICES is empty, as "A, B"
#   bench_probe_runs RUNS PROBE           RUNS runs of the read-limit probe each way, in
#                                         place and by offset, after $bench_pin: their
#                                         seconds, separated by commas, in in_place and
#                                         by_offset
#   bench_benchmark EXPORT ARGUMENT...    `$bench_pin stationbench benchmark ARGUMENT... --file
#                                         $file --export-json EXPORT`, its lines discarded but
#                                         the harness's page-cache line and warning, after
#                                         bench_note (bench_pin: a command before it, such as
#                                         taskset, or empty)
#
# Medians, ratios and tables come from bench_report.py, on the tool's own
# exports: the one median is the tool's.

bench_outside_source_tree() {
    case "$1" in
    "$repo"|"$repo"/*) echo "$2 must lie outside the source tree: $1" >&2; exit 1 ;;
    esac
}

bench_build() {
    build="$repo/build"
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    make -C "$build" stationbench "$@" >/dev/null
    tool="$build/stationbench"
}

bench_program() { find "$build" -type f -name "$1" -perm -u+x | head -n 1; }

bench_folder_make() {
    folder=$(realpath -m "$folder")
    bench_outside_source_tree "$folder" "the folder"
    mkdir -p "$folder"
}

bench_measurements() {
    bench_have=0
    if [ -f "$1/measurements.txt" ]; then bench_have=$(wc -l < "$1/measurements.txt"); fi
    if [ "$bench_have" -ne "$2" ]; then
        echo "making $1/measurements.txt with $2 lines..."
        "$tool" generate --lines "$2" --file "$1/measurements.txt" >/dev/null
    fi
}

bench_input() {
    case "$1" in
    *[!0-9]*)
        [ -f "$1" ] || { echo "no file $1" >&2; exit 1; }
        file=$(realpath "$1")
        echo "counting the lines of $file..."
        lines=$(wc -l < "$file")
        ;;
    *)
        lines=$1
        folder="${TMPDIR:-/tmp}/stationbench-bench-$lines"
        bench_folder_make
        file="$folder/measurements.txt"
        bench_measurements "$folder" "$lines"
        ;;
    esac
    bytes=$(wc -c < "$file" | tr -d ' ')
}

page_cache_state() {
    bench_page_cache=$(bench_program stationbench_page_cache_state 2>/dev/null)
    if [ -z "$bench_page_cache" ]; then
        echo "$1, page cache: unknown (no stationbench_page_cache_state in $build:" \
             "make -C $build stationbench_page_cache_state)"
        return
    fi
    echo "$1, $("$bench_page_cache" "$2")"
}

page_cache_shares() {
    bench_page_cache=$(bench_program stationbench_page_cache_state 2>/dev/null)
    bench_shares=""
    if [ -n "$bench_page_cache" ]; then
        bench_shares=$("$bench_page_cache" "$1" 2>/dev/null | sed -n \
            's/^page cache: \([0-9.]*%\) of the file cached.*in large folios: \([0-9.]*%\)\{0,1\}.*/\1 \/ \2/p')
    fi
    case "$bench_shares" in
    "") echo "? / ?" ;;
    *" / ") echo "${bench_shares}?" ;;
    *) echo "$bench_shares" ;;
    esac
}

# A benchmark's --page-cache drops the file's pages and reads them back in the
# state asked for, outside its measured runs; the programs that are not the
# tool run after it, in the state it left. A cold file would make the probes
# and the peers read the disk, which is not what they stand for.
bench_page_cache_modes() {
    modes=${PAGE_CACHE:-large small}
    for bench_mode in $modes; do
        case "$bench_mode" in
        as-is|large|small) ;;
        *) echo "PAGE_CACHE holds \"$bench_mode\": the states are as-is, large and small" >&2; exit 1 ;;
        esac
    done
}

bench_page_cache_title() {
    case "$1" in
    large) echo "large folios (--page-cache large)" ;;
    small) echo "4 KiB pages (--page-cache small)" ;;
    *) echo "as the system holds it (--page-cache as-is)" ;;
    esac
}

bench_attempts() {
    "$tool" attempts > "$1" || { echo "$tool attempts failed" >&2; exit 1; }
    if [ "$(head -n 1 "$1")" != "$(printf 'index\tlabel\tthreads\tmeasured_against\treading')" ]; then
        echo "$tool attempts printed no header of index, label, threads, measured_against, reading" >&2
        exit 1
    fi
}

bench_attempts_where() {
    awk -F'\t' -v column="$1" -v value="$2" '
        NR == 1 { for (i = 1; i <= NF; i += 1) at[$i] = i; next }
        $at[column] == value { print $1 }' "$3"
}

bench_attempt_label() { awk -F'\t' -v index_="$1" 'NR > 1 && $1 == index_ { print $2 }' "$2"; }

bench_attempt_labels() {
    if [ -n "$1" ]; then
        for bench_index in $(echo "$1" | tr , ' '); do bench_attempt_label "$bench_index" "$2"; done
    else
        awk -F'\t' 'NR > 1 { print $2 }' "$2"
    fi | paste -sd, - | sed 's/,/, /g'
}

bench_probe_runs() {
    in_place=""
    by_offset=""
    bench_run=0
    while [ "$bench_run" -lt "$1" ]; do
        in_place="$in_place${in_place:+,}$(${bench_pin:-} "$2" "$file" | sed -n 's/^probe: \([0-9.]*\) s,.*/\1/p')"
        by_offset="$by_offset${by_offset:+,}$(${bench_pin:-} "$2" "$file" pread | sed -n 's/^probe: \([0-9.]*\) s,.*/\1/p')"
        bench_run=$((bench_run + 1))
    done
}

bench_benchmark() {
    bench_export=$1
    shift
    if ! ${bench_pin:-} "$tool" benchmark "$@" --file "$file" --export-json "$bench_export" >/dev/null \
        2>"$bench_export.messages"; then
        cat "$bench_export.messages" >&2
        echo "$tool benchmark $* failed" >&2
        exit 1
    fi
    grep -e '^Page cache' -e '^Warning' "$bench_export.messages" | sed "s/^/${bench_note:-}/" || true
    rm -f "$bench_export.messages"
}

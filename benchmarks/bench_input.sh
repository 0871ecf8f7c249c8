# Sourced by the bench scripts that read [LINES | FILE], once repo, build and
# source are set and a cleanup at exit removes $made_folder when it is not
# empty. LINES makes (once) a file of that many lines in
# ${TMPDIR:-/tmp}/stationbench-bench-LINES; FILE, an existing measurements file,
# is only read, through a link in a fresh folder, since the tool reads
# measurements.txt in its working folder. Leaves file, folder, bytes and
# lines (empty for a FILE, whose lines the caller counts if it needs them).
case "$source" in
*[!0-9]*)
    [ -f "$source" ] || { echo "no file $source" >&2; exit 1; }
    file=$(cd "$(dirname "$source")" && pwd)/$(basename "$source")
    folder=$(mktemp -d "${TMPDIR:-/tmp}/stationbench-bench-file.XXXXXX")
    made_folder=$folder
    ln -s "$file" "$folder/measurements.txt"
    lines=""
    ;;
*)
    lines=$source
    folder="${TMPDIR:-/tmp}/stationbench-bench-$lines"
    case "$folder" in "$repo"|"$repo"/*) echo "TMPDIR lies in the source tree" >&2; exit 1 ;; esac
    mkdir -p "$folder"
    file="$folder/measurements.txt"
    . "$repo/benchmarks/bench_measurements.sh"
    bench_measurements "$folder" "$lines"
    ;;
esac
bytes=$(wc -c < "$file" | tr -d ' ')

# Sourced by the bench scripts that make their own measurements file, once
# build holds a built stationbench: bench_measurements FOLDER LINES makes
# FOLDER/measurements.txt of LINES lines with `generate --lines`, unless it
# already has that many lines (FOLDER must exist).
bench_measurements() {
    bench_have=0
    if [ -f "$1/measurements.txt" ]; then bench_have=$(wc -l < "$1/measurements.txt"); fi
    if [ "$bench_have" -ne "$2" ]; then
        echo "making $1/measurements.txt with $2 lines..."
        (cd "$1" && "$build/stationbench" generate --lines "$2" >/dev/null)
    fi
}

#!/bin/sh
# Builds the fuzzer with clang and libFuzzer in build-fuzz, replays the seed
# corpus (fuzz/corpus), and then fuzzes for a bounded time: every input goes
# through every attempt, in every shape and at every kernel level, against
# Attempt 01 (attempts_fuzzer.cpp).
#
#   fuzz/run.sh                                  (60 seconds of fuzzing)
#   STATIONBENCH_FUZZ_SECONDS=3600 fuzz/run.sh   (an hour)
#
# New inputs that widen coverage go to build-fuzz/corpus, outside the source
# tree; an input that makes a difference or a sanitizer report is saved in
# build-fuzz/findings and the script fails. Fails when clang 14 is missing;
# skips with a message, and succeeds, on purpose with STATIONBENCH_SKIP_FUZZ=1.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${STATIONBENCH_FUZZ_BUILD:-$root/build-fuzz}
seconds=${STATIONBENCH_FUZZ_SECONDS:-60}
jobs=${STATIONBENCH_JOBS:-8}

if [ "${STATIONBENCH_SKIP_FUZZ:-0}" = 1 ]; then
    echo "Fuzzing skipped: STATIONBENCH_SKIP_FUZZ=1."
    exit 0
fi
if ! command -v clang++-14 >/dev/null 2>&1; then
    echo "clang++-14 not found: run scripts/install-packages.sh (Debian packages clang-14, libclang-rt-14-dev)," >&2
    echo "or skip the fuzzer on purpose with STATIONBENCH_SKIP_FUZZ=1." >&2
    exit 1
fi

cmake -S "$root" -B "$build" -DSTATIONBENCH_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

fuzzer="$build/fuzz/stationbench_attempts_fuzzer"
mkdir -p "$build/corpus" "$build/findings"

echo "Replaying the seed corpus ($(ls "$root/fuzz/corpus" | wc -l) inputs)..."
"$fuzzer" -runs=0 -artifact_prefix="$build/findings/" "$root/fuzz/corpus"

echo "Fuzzing for $seconds seconds..."
# Inputs longer than two of the in-order scan's 32 KiB spans reach its second
# cursor; the small chunks of the registry's test shapes cross chunk boundaries
# at any length.
"$fuzzer" -max_total_time="$seconds" -max_len=70000 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$build/findings/" "$build/corpus" "$root/fuzz/corpus"

#!/bin/sh
# Builds the fuzzer with clang and libFuzzer in build-fuzz, replays the seed
# corpus (fuzz/corpus), and then fuzzes for a bounded time. Every input goes
# through every registered attempt at every kernel level, against Attempt 01,
# in one placement and one shape of each attempt's row that a hash of the
# input chooses (attempts_fuzzer.cpp); the replay of a single input with
# STATIONBENCH_FUZZ_EVERY_WAY=1 runs it in every shape and both placements.
#
#   fuzz/run.sh                                   (60 seconds, one process)
#   STATIONBENCH_FUZZ_SECONDS=3600 STATIONBENCH_FUZZ_JOBS=8 fuzz/run.sh
#                                                 (an hour, 8 processes)
#
# With STATIONBENCH_FUZZ_JOBS above 1, that many fuzzing processes run at
# once (libFuzzer's -jobs and -workers), each for the whole time, sharing the
# corpus folder, which each reads again for the others' inputs every second;
# their logs are build-fuzz/fuzz-logs/fuzz-N.log. New inputs that widen
# coverage go to build-fuzz/corpus, outside the source tree. An input that
# makes a difference, a sanitizer report, or a run of more than 30 seconds (a
# sanitizer report on a thread of the tool's own waits for ever) is saved in
# build-fuzz/findings and the script fails. Fails when clang 14 is missing;
# skips with a message, and succeeds, on purpose with STATIONBENCH_SKIP_FUZZ=1.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${STATIONBENCH_FUZZ_BUILD:-$root/build-fuzz}
seconds=${STATIONBENCH_FUZZ_SECONDS:-60}
fuzz_jobs=${STATIONBENCH_FUZZ_JOBS:-1}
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

# Inputs of up to 70,000 bytes, as long as the longest seeds may be: inputs
# longer than two of the in-order scan's 32 KiB spans reach its second cursor,
# and inputs of thousands of names overflow the tables of Attempt 03's
# workers. libFuzzer would start its length limit at the longest seed that
# there is (68,900 bytes in 2027-01) and raise it only after long stretches
# without new coverage, which a run of minutes never reaches: -len_control=0
# sets the limit to -max_len from the start. The fuzzer caps a run's claims
# near 64, so the small chunks of the registry's test shapes still cross
# chunk boundaries, at other bytes for other inputs.
set -- -max_total_time="$seconds" -max_len=70000 -len_control=0 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$build/findings/" "$build/corpus" "$root/fuzz/corpus"
if [ "$fuzz_jobs" -gt 1 ]; then
    echo "Fuzzing for $seconds seconds in $fuzz_jobs processes (logs in $build/fuzz-logs)..."
    mkdir -p "$build/fuzz-logs"
    rm -f "$build"/fuzz-logs/fuzz-*.log
    # libFuzzer writes each job's log into the working folder, and fails when
    # any job has failed, after all have ended.
    status=0
    (cd "$build/fuzz-logs" && "$fuzzer" -jobs="$fuzz_jobs" -workers="$fuzz_jobs" "$@") || status=$?
    inputs=$(cat "$build"/fuzz-logs/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
        awk '{ total += $1 } END { print total + 0 }')
    echo "Inputs tried by the $fuzz_jobs processes: $inputs; files in $build/findings: $(ls "$build/findings" | wc -l)"
    exit "$status"
else
    echo "Fuzzing for $seconds seconds..."
    "$fuzzer" "$@"
fi

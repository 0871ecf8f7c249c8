#!/usr/bin/env bash
# Builds everything and runs every suite: the Linux tool's unit and end-to-end
# tests, the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# the Windows program's suites under Wine (skipped with STATIONBENCH_SKIP_WINDOWS=1),
# and the fuzzer: its seed corpus replayed, then a minute of fuzzing
# (STATIONBENCH_FUZZ_SECONDS sets how long; STATIONBENCH_SKIP_FUZZ=1 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== Linux build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
make -C build -j"$jobs" --no-print-directory
(cd build && ctest --output-on-failure -j"$jobs")

echo "== Linux unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSTATIONBENCH_SANITIZE=ON >/dev/null
make -C build-sanitize -j"$jobs" --no-print-directory
(cd build-sanitize && ctest --output-on-failure -j"$jobs")

echo "== Windows program under Wine"
bash tests/windows/run.sh build

echo "== Fuzzer: the seed corpus, then ${STATIONBENCH_FUZZ_SECONDS:-60} seconds of fuzzing"
bash fuzz/run.sh

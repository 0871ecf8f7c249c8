#!/usr/bin/env bash
# Installs what building and testing stationbench needs on Debian 12, as root.
# Packages already present are left as they are.
set -euo pipefail

# clang 14 and its runtime libraries build the fuzzer (libFuzzer). The tests
# read the benchmark's exports with nlohmann-json3-dev (JSON) and libcsv-dev
# (CSV); python3 and gnuplot-nox run the export scripts of benchmarks/ and
# their smoke tests; git tells the build its commit.
packages=(cmake make g++ git libstb-dev libgtest-dev nlohmann-json3-dev libcsv-dev python3 gnuplot-nox
  clang-14 libclang-rt-14-dev)
if [ "${STATIONBENCH_SKIP_WINDOWS:-0}" != 1 ]; then
  packages+=(mingw-w64 wine wine64)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

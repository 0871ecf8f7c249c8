#!/usr/bin/env bash
# Installs what building and testing stationbench needs on Debian 12, as root.
# Packages already present are left as they are.
set -euo pipefail

# clang 14 and its runtime libraries build the fuzzer (libFuzzer); gnuplot
# draws the benchmarks' scaling chart, which a bench test draws too.
packages=(cmake make g++ libstb-dev libgtest-dev clang-14 libclang-rt-14-dev gnuplot-nox mingw-w64 wine wine64)
if [ "${STATIONBENCH_SKIP_WINDOWS:-0}" = 1 ]; then
  packages=(cmake make g++ libstb-dev libgtest-dev clang-14 libclang-rt-14-dev gnuplot-nox)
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

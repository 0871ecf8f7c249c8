#!/bin/sh
# Builds the Windows program, its unit tests and the test launcher with
# mingw-w64, and runs both Windows suites under Wine: the unit tests as a
# Windows program, and the end-to-end cases of the Linux build's test program
# against the Windows tool.
#
#   tests/windows/run.sh [LINUX-BUILD-FOLDER]     (default: build)
#
# Skips with a message, and succeeds, only when asked with
# STATIONBENCH_SKIP_WINDOWS=1; a missing mingw-w64 or Wine is a failure, so that
# no run passes without the Windows suites by accident. The Windows build goes
# to build-windows, or to STATIONBENCH_WINDOWS_BUILD.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
linux_build=${1:-$root/build}
windows_build=${STATIONBENCH_WINDOWS_BUILD:-$root/build-windows}
jobs=${STATIONBENCH_JOBS:-8}

if [ "${STATIONBENCH_SKIP_WINDOWS:-0}" = 1 ]; then
    echo "Windows suites skipped: STATIONBENCH_SKIP_WINDOWS=1."
    exit 0
fi
for program in x86_64-w64-mingw32-g++ wine wineserver wineboot; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "Windows suites cannot run: $program not found. scripts/install-packages.sh installs it" \
            "(Debian packages mingw-w64, wine, wine64); STATIONBENCH_SKIP_WINDOWS=1 skips the suites." >&2
        exit 1
    fi
done

# The end-to-end cases run from the Linux build's test program.
[ -f "$linux_build/CMakeCache.txt" ] || cmake -S "$root" -B "$linux_build"
cmake --build "$linux_build" -j "$jobs" --target stationbench_e2e_tests

cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DSTATIONBENCH_E2E_RUNNER="$linux_build/tests/stationbench_e2e_tests"
cmake --build "$windows_build" -j "$jobs"

# The same prefix and settings as the tests' own (tests/windows/windows_tests.cmake).
# No display: the tool's console is headless, and nothing else opens a window.
export WINEPREFIX="$windows_build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Wine's programs start without address space randomization, as the tests start
# them (tests/support/tool_process.cpp): a randomized heap of Wine's loader may
# lie where Windows' shared user data must go, and Wine then ends at its start.
# (setarch comes with util-linux.)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX (once)..."
    # Without the 32-bit half of Wine (wine32) it reports a failure that
    # concerns only 32-bit programs; the prefix is made all the same.
    setarch -R wineboot -i </dev/null >/dev/null 2>&1 || true
    # The registry reaches the prefix when the server ends.
    wineserver -w
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Wine could not make the prefix $WINEPREFIX." >&2
        exit 1
    fi
fi
# A session that outlives each test by a while, its background processes on
# /dev/null so that they hold no test's output pipes open.
# A server already running from an earlier run serves as well.
wineserver -p10 </dev/null >/dev/null 2>&1 || true
setarch -R wine cmd /c exit </dev/null >/dev/null 2>&1

cd "$windows_build"
ctest --output-on-failure

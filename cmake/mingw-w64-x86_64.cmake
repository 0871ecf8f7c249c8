# Cross-build for 64-bit Windows with Debian's mingw-w64 toolchain. The -posix
# compilers are used because GoogleTest and the test programs want std::thread
# and friends; the tool itself links no run-time library either way.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(STATIONBENCH_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${STATIONBENCH_MINGW_PREFIX}-gcc-posix ${STATIONBENCH_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${STATIONBENCH_MINGW_PREFIX}-g++-posix ${STATIONBENCH_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${STATIONBENCH_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${STATIONBENCH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under Wine, without address space randomization where
# setarch is found: a randomized heap of Wine's loader may lie on the fixed
# address of Windows' shared user data, and Wine then ends at its start with
# exit code 1 (doc/testing.md).
find_program(STATIONBENCH_WINE NAMES wine wine64)
find_program(STATIONBENCH_SETARCH NAMES setarch)
if(STATIONBENCH_WINE AND STATIONBENCH_SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STATIONBENCH_SETARCH} -R ${STATIONBENCH_WINE})
elseif(STATIONBENCH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STATIONBENCH_WINE})
endif()

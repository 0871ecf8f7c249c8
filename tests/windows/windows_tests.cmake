# The Windows suites, run under Wine: the unit tests as one Windows program, and
# the Linux-built end-to-end tests with their runner switched to the Windows
# tool (one list of cases, two runners).
target_link_options(stationbench_unit_tests PRIVATE -static)

add_executable(tool_launcher windows/tool_launcher.cpp)
target_compile_options(tool_launcher PRIVATE -municode -Wall -Wextra -Werror)
target_link_options(tool_launcher PRIVATE -municode -static)
target_link_libraries(tool_launcher PRIVATE kernel32)

# The Linux build's end-to-end program, which drives the tool; without it only
# the unit tests run here.
set(STATIONBENCH_E2E_RUNNER "" CACHE FILEPATH "The Linux build's stationbench_e2e_tests")

set(STATIONBENCH_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the Windows tests")
set(wine_environment
  WINEPREFIX=${STATIONBENCH_WINE_PREFIX}
  WINEDEBUG=-all
  # No Mono or Gecko installation prompts when the prefix is made.
  "WINEDLLOVERRIDES=mscoree,mshtml=")

add_test(NAME windows_unit_tests COMMAND stationbench_unit_tests)
set_tests_properties(windows_unit_tests PROPERTIES ENVIRONMENT "${wine_environment}")

if(STATIONBENCH_E2E_RUNNER)
  add_test(NAME windows_e2e_tests COMMAND ${STATIONBENCH_E2E_RUNNER})
  set_tests_properties(windows_e2e_tests PROPERTIES ENVIRONMENT
    "${wine_environment};STATIONBENCH_WINE=${STATIONBENCH_WINE};STATIONBENCH_WINE_TOOL=$<TARGET_FILE:stationbench>;STATIONBENCH_WINE_LAUNCHER=$<TARGET_FILE:tool_launcher>")
endif()

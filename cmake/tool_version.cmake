# Writes OUTPUT, the C++ source of tool_version: the commit that SOURCE_DIR's
# checkout is at, "-modified" after it when tracked files differ from that
# commit, or "unknown" without git or a repository. Run at configuration and
# again before every build, it rewrites OUTPUT only when the text changes, so
# that an unchanged version rebuilds nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse HEAD
  OUTPUT_VARIABLE commit RESULT_VARIABLE commit_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(version "unknown")
if(commit_result EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
  set(version "${commit}")
  execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes RESULT_VARIABLE status_result ERROR_QUIET)
  if(status_result EQUAL 0 AND NOT changes STREQUAL "")
    set(version "${commit}-modified")
  endif()
endif()
set(text "// Made by cmake/tool_version.cmake; not to be edited.\n#include \"bench/tool_version.h\"\n\nconst char tool_version[] = \"${version}\";\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old_text)
else()
  set(old_text "")
endif()
if(NOT old_text STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()

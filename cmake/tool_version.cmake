# Writes OUTPUT, the C++ source of tool_version: the commit that SOURCE_DIR's
# checkout is at, "-modified" after it when tracked files differ from that
# commit, or "unknown" without git or without a repository of its own. Run at
# configuration and again before every build, it rewrites OUTPUT only when the
# text changes, so that an unchanged version rebuilds nothing.
#
# A tree unpacked inside some other repository (an archive, a copy) is not that
# repository's checkout: git would answer with the other repository's commit.
# Only a repository whose top level is SOURCE_DIR itself is asked.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --show-toplevel
  OUTPUT_VARIABLE top_level RESULT_VARIABLE top_level_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(own_repository FALSE)
if(top_level_result EQUAL 0 AND NOT top_level STREQUAL "")
  file(REAL_PATH "${SOURCE_DIR}" source_path)
  file(REAL_PATH "${top_level}" top_level_path)
  if(source_path STREQUAL top_level_path)
    set(own_repository TRUE)
  endif()
endif()
set(commit_result 1)
if(own_repository)
  execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse HEAD
    OUTPUT_VARIABLE commit RESULT_VARIABLE commit_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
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

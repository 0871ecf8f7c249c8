// The commit that the tool was built from, as the build found it: its hash,
// with "-modified" after it when tracked files differed from it, or "unknown"
// when the source folder was not the top folder of a git repository (no git,
// no repository, or a tree unpacked inside another one).
#pragma once

extern const char tool_version[];

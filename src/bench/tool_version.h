// The commit that the tool was built from, as the build found it: its hash,
// with "-modified" after it when tracked files differed from it, or "unknown"
// when the build had no git repository to ask.
#pragma once

extern const char tool_version[];

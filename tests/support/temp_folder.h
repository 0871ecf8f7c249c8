// A fresh folder below the build tree for one test, removed with its contents
// when the test ends.
#pragma once

#include <string>

struct TempFolder {
    std::string path;

    TempFolder();
    // A folder of this fixed name, emptied first: for death tests that run
    // their body again in a new process (on Windows), which must find the
    // same folder.
    explicit TempFolder(const std::string &name);
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string file(const std::string &name) const { return path + "/" + name; }
    void write(const std::string &name, const std::string &contents) const;
    std::string read(const std::string &name) const;
};

// The process works in the given folder while this lives, as the tool works in
// the folder that holds measurements.txt.
struct WorkingFolder {
    std::string saved;

    explicit WorkingFolder(const std::string &path);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
};

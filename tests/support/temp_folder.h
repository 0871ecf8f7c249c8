// A fresh folder below the build tree for one test, removed with its contents
// when the test ends.
#pragma once

#include <string>

struct TempFolder {
    std::string path;

    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string file(const std::string &name) const { return path + "/" + name; }
    void write(const std::string &name, const std::string &contents) const;
    std::string read(const std::string &name) const;
};

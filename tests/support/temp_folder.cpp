#include "temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TempFolder::TempFolder() {
    std::filesystem::create_directories(STATIONBENCH_TEST_TEMP_ROOT);
    std::string pattern = std::string(STATIONBENCH_TEST_TEMP_ROOT) + "/case-XXXXXX";
    char *made = mkdtemp(pattern.data());
    if (!made) ADD_FAILURE() << "cannot make a temporary folder under " << STATIONBENCH_TEST_TEMP_ROOT;
    path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have taken write permission away; give it back before removal.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

void TempFolder::write(const std::string &name, const std::string &contents) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out) ADD_FAILURE() << "cannot write " << file(name);
}

std::string TempFolder::read(const std::string &name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

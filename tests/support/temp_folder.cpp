#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

TempFolder::TempFolder() {
    std::error_code error;
    std::filesystem::create_directories(STATIONBENCH_TEST_TEMP_ROOT, error);
    // A random name, made afresh until no folder of that name exists yet:
    // several test programs may share the root at the same time.
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; attempt += 1) {
        std::string candidate = std::string(STATIONBENCH_TEST_TEMP_ROOT) + "/case-" + std::to_string(entropy());
        if (std::filesystem::create_directory(candidate, error)) {
            path = candidate;
            return;
        }
    }
    ADD_FAILURE() << "cannot make a temporary folder under " << STATIONBENCH_TEST_TEMP_ROOT;
}

TempFolder::TempFolder(const std::string &name) {
    std::error_code error;
    std::filesystem::create_directories(STATIONBENCH_TEST_TEMP_ROOT, error);
    std::string candidate = std::string(STATIONBENCH_TEST_TEMP_ROOT) + "/" + name;
    // Windows removes no folder that a process works in: the death test's
    // second run finds the folder of its first, which it then reuses.
    std::filesystem::remove_all(candidate, error);
    std::filesystem::create_directory(candidate, error);
    if (std::filesystem::is_directory(candidate, error)) {
        path = candidate;
        return;
    }
    ADD_FAILURE() << "cannot make the temporary folder " << candidate;
}

TempFolder::~TempFolder() {
    if (path.empty()) return;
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

WorkingFolder::WorkingFolder(const std::string &path) {
    saved = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

WorkingFolder::~WorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(saved, ignored);
}

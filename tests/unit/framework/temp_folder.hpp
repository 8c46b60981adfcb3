// temp_folder.hpp: a fixture that runs each test in a fresh temporary working folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace vorpane::testing {

// Fixture base that runs each test inside its own temporary working folder and gives whole-file
// read and write helpers.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The current folder is saved so TearDown can return to it.
        previous_ = std::filesystem::current_path();
        std::random_device seed;
        // The folder name has a random suffix, so that separate test runs do not share one folder.
        dir_ = std::filesystem::temp_directory_path() / ("vorpane-unit-" + std::to_string(seed()));
        std::filesystem::create_directories(dir_);
        // After this change, relative names such as "Vorpane.log" resolve inside the new folder.
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // The process leaves the folder before the folder is deleted.
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(dir_, ignored);
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const std::string& name, const std::string& content) {
        // The file is opened in binary mode with trunc, so the content is written byte for byte
        // over any earlier file.
        std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

}  // namespace vorpane::testing

/*
 * Gives a running gtest test its own scratch directory under the system's temporary path. The
 * constructor empties and creates it, and the destructor deletes it. The path is built from the
 * process id and the test's name, so parallel test processes stay apart, but two objects alive in
 * one test would share a directory.
 */
#pragma once
// A fresh directory per test, removed with everything in it afterwards.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

class TestDir {
public:
    TestDir() {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised tests have names such as "Reads/0"; left in, the slash would make a nested
        // directory.
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::temp_directory_path() / ("qv_settings_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string str() const { return path_.string(); }

    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in the directory, sorted.
    std::string listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order.
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names)
            out += n + " ";
        return out;
    }

private:
    std::filesystem::path path_;
};

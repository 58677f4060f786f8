#pragma once
// A fresh directory for one test's files, removed afterwards.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/zip_writer.h"

class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "qv-romset-XXXXXX").string();
        path_ = mkdtemp(t.data()) ? t : std::string();
        path_ += '/';
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending in '/'.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
    // Writes `bytes` to `name` (creating its folder) and returns the path.
    std::string put(const std::string& name, const std::vector<uint8_t>& bytes = {}) const {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        zipw::write_file(file(name), bytes);
        return file(name);
    }

private:
    std::string path_;
};

// Runs in `dir` until destroyed.
class ChangeDir {
public:
    explicit ChangeDir(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ChangeDir() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

/*
 * Gives each test a temporary directory holding prog and user, and builds data_folder::System
 * records whose hooks answer from the fixture's own members. A test sets environment or
 * free_bytes, calls system(), then passes the record together with in to the code under test. The
 * hooks capture this, so a later change to those members reaches a record made earlier, and a
 * record must not be used after the fixture is gone. The write test goes through to the real
 * function, with write_tests counting the calls.
 */
#pragma once
// A program folder and a user data folder in a fresh directory, and a
// made-up System record over them.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/data/data_folder.h"
#include "tests/support/test_dir.h"

class DataFolders : public testing::Test {
protected:
    DataFolders() {
        std::filesystem::create_directories(program());
        std::filesystem::create_directories(user());
        in.app_name = "Quorvane";
        in.data_env = "VF4_DATA";
        in.user_env = "VF4_SYSTEM_DATA";
        in.files = {"settings.ini", "looks.ini", "unlocks.ini", "gamecontrollerdb.txt", "vf4/eeprom.bin",
                    "vf4/sram.bin"};
    }

    std::string program() const { return dir.file("prog"); }
    std::string user() const { return dir.file("user"); }

    // A System of the given kind whose program folder is program() unless named.
    data_folder::System system(std::int32_t os, std::string program_folder = {}) {
        data_folder::System sys;
        sys.os = os;
        sys.program_folder = program_folder.empty() ? program() + "/" : program_folder;
        sys.base_path = sys.program_folder;
        sys.getenv = [this](std::string_view name) {
            // A variable that isn't in the map reads as an empty string, so unset and set-to-empty
            // look the same.
            auto it = environment.find(std::string(name));
            return it == environment.end() ? std::string() : it->second;
        };
        sys.pref_path = [this](std::string_view) { return user() + "/"; };
        sys.write_test = [this](const std::string& folder, std::string& why) {
            ++write_tests;
            return data_folder::write_test(folder, why);
        };
        sys.free_space = [this](const std::string&) { return free_bytes; };
        return sys;
    }

    static void put(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TestDir::write(path, bytes);
    }
    static std::string get(const std::string& path) { return TestDir::read(path); }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    // Sets a file's modification time to that many seconds ago.
    static void age(const std::string& path, int seconds) {
        // The file clock may have another epoch than system_clock, so the time has to come from
        // file_time_type's own clock.
        auto t = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds);
        std::filesystem::last_write_time(path, t);
    }
    // Every name under a folder, relative, sorted, joined by spaces.
    static std::string tree(const std::string& folder) {
        // Directory iteration has no fixed order, hence the sort. Folders are listed too, and a
        // space follows each name: roms holding a.bin gives "roms roms/a.bin ", an empty folder
        // gives "".
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(std::filesystem::relative(e.path(), folder).string());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names)
            out += n + " ";
        return out;
    }

    TestDir dir;
    data_folder::Inputs in;
    std::map<std::string, std::string> environment;
    // Widened before the shift, since 1 << 40 doesn't fit a 32-bit int.
    std::int64_t free_bytes = std::int64_t(1) << 40;
    int write_tests = 0;
};

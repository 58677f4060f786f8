// Bringing the user's files beside the program: all or nothing, settings.ini
// last, stale temporaries swept, two processes at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/data/data_folder.h"
#include "tests/app/data/data_fixture.h"

using namespace data_folder;

namespace {

// Runs bring_files from the fixture's program and user folders and keeps the results of the latest
// call, so a test can bring twice in a row and check each run by itself. Tests steer a run through
// the System they pass in: its rename and free_space hooks let them fail a step or change a source
// file midway.
class Bring : public DataFolders {
protected:
    Reason bring(const System& sys) {
        lines.clear();
        choice = Choice{};
        return bring_files(in, sys, program(), user(), choice, lines);
    }
    // The name a copy has before its rename: the target's path, then ".copy-" and the process id.
    // The tests call bring_files in their own process, so getpid() here gives the same id.
    std::string temporary(const std::string& name) const {
        return program() + "/" + name + ".copy-" + std::to_string(::getpid());
    }
    // 11 + 6 + 128 = 145 bytes in three files, one of them in a subfolder. The room test counts on
    // this total.
    void user_files() {
        put(user() + "/settings.ini", "game = vf4\n");
        put(user() + "/looks.ini", "looks\n");
        put(user() + "/vf4/eeprom.bin", std::string(128, '\x5a'));
    }

    Choice choice;
    std::vector<std::string> lines;
};

TEST_F(Bring, NothingToDo) {
    // settings.ini beside the program in any form, even a folder.
    user_files();
    std::filesystem::create_directories(program() + "/settings.ini");
    EXPECT_EQ(bring(system(os_mac)), program_default);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(tree(program()), "settings.ini ");
    // No settings.ini in the user data folder: nothing, even with looks.ini there.
    std::filesystem::remove(program() + "/settings.ini");
    // looks.ini and vf4/eeprom.bin are still there; without settings.ini they are not enough to
    // start a bring.
    std::filesystem::remove(user() + "/settings.ini");
    EXPECT_EQ(bring(system(os_mac)), program_default);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(tree(program()), "");
}

TEST_F(Bring, AllBroughtWithTheirLines) {
    user_files();
    // Differs from the user's "looks\n", so the content shows which of the two survived.
    put(program() + "/looks.ini", "mine\n");
    put(user() + "/log.txt", "");
    // Neither brought nor named in any of the lines expected below, unlike log.txt.
    put(user() + "/data_folder.txt", "");
    std::filesystem::create_directories(user() + "/Screenshots");
    std::filesystem::create_directories(user() + "/roms");
    EXPECT_EQ(bring(system(os_mac)), program_default);
    EXPECT_EQ(choice.brought, (std::vector<std::string>{"vf4/eeprom.bin", "settings.ini"}));
    EXPECT_EQ(get(program() + "/settings.ini"), "game = vf4\n");
    EXPECT_EQ(get(program() + "/vf4/eeprom.bin"), std::string(128, '\x5a'));
    EXPECT_EQ(get(program() + "/looks.ini"), "mine\n") << "a file already there is kept";
    EXPECT_EQ(get(user() + "/settings.ini"), "game = vf4\n") << "the user data folder's own stay";
    ASSERT_EQ(lines.size(), 3u);
    // 128 + 11 = 139 bytes were brought, which prints as 0.0 MB.
    EXPECT_EQ(lines[0], "  brought from the user data folder " + user() +
                            " (0.0 MB, its own left as they were): vf4/eeprom.bin, settings.ini");
    EXPECT_EQ(lines[1], "  kept the ones here already: looks.ini");
    EXPECT_EQ(lines[2], "  left in the user data folder (not brought: the ROM copies, read there; a copy running's, "
                        "logs, screenshots, others): Screenshots, log.txt, roms");
    EXPECT_EQ(tree(program()), "looks.ini settings.ini vf4 vf4/eeprom.bin ");
}

TEST_F(Bring, NoRoomCreatesNothing) {
    user_files();
    free_bytes = (64 << 20) + 10;  // below the 145 bytes to bring + 64 MiB
    EXPECT_EQ(bring(system(os_mac)), no_room);
    ASSERT_EQ(lines.size(), 1u);
    // The 10 bytes above 64 MiB vanish in the rounding, so both figures read 64.0 MB although the
    // check fails.
    EXPECT_EQ(lines[0], "  0.0 MB to bring from " + user() + " and 64.0 MB to spare, 64.0 MB free beside the program");
    EXPECT_EQ(tree(program()), "");
    free_bytes = (64 << 20) + 145;  // exactly enough
    EXPECT_EQ(bring(system(os_mac)), program_default);
}

TEST_F(Bring, SettingsMovedLastAndAllOrNothing) {
    user_files();
    System sys = system(os_mac);
    std::vector<std::string> order;
    // Records the last part of each target path, so vf4/eeprom.bin shows up as eeprom.bin. Only
    // the settings.ini rename fails; the others really happen. errno has to be set because the
    // reported line ends with its text.
    sys.rename = [&order](const std::string& from, const std::string& to) {
        order.push_back(to.substr(to.rfind('/') + 1));
        if (order.back() == "settings.ini") {
            errno = ENOSPC;
            return false;
        }
        return std::rename(from.c_str(), to.c_str()) == 0;
    };
    EXPECT_EQ(bring(sys), copy_failed);
    EXPECT_EQ(order, (std::vector<std::string>{"looks.ini", "eeprom.bin", "settings.ini"}));
    // Two files did reach their place, but a failed run reports none as brought.
    EXPECT_TRUE(choice.brought.empty());
    EXPECT_EQ(lines.back(), "  couldn't rename " + temporary("settings.ini") + ": " + std::strerror(ENOSPC));
    EXPECT_EQ(tree(program()), "looks.ini vf4 vf4/eeprom.bin ") << "no temporaries, no settings.ini";

    // The next start tries again and keeps what is already there.
    EXPECT_EQ(bring(system(os_mac)), program_default);
    // Since settings.ini never arrived, the program folder still counts as not set up, and the
    // second run has just that one file left to bring.
    EXPECT_EQ(choice.brought, std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(lines[1], "  kept the ones here already: looks.ini, vf4/eeprom.bin");
}

TEST_F(Bring, SourceChangingOnTheWay) {
    user_files();
    // The room check runs between planning and copying.
    System sys = system(os_mac);
    sys.free_space = [this](const std::string&) {
        // 18 bytes where the plan noted 6, so the copy is refused on its size.
        put(user() + "/looks.ini", "looks, longer now\n");
        return free_bytes;
    };
    EXPECT_EQ(bring(sys), copy_failed);
    EXPECT_EQ(lines.back(), "  couldn't copy " + user() + "/looks.ini to " + temporary("looks.ini") +
                                ": it held 18 bytes, not the 6 planned");
    EXPECT_EQ(tree(program()), "");

    // Back to the planned 6 bytes, so the size check passes and only the file's time can give the
    // change away.
    put(user() + "/looks.ini", "looks\n");
    sys.free_space = [this](const std::string&) {
        age(user() + "/looks.ini", 5);  // same size, touched
        return free_bytes;
    };
    EXPECT_EQ(bring(sys), copy_failed);
    EXPECT_EQ(lines.back(), "  " + user() + "/looks.ini changed while it was copied");
    // The empty vf4 folder stays behind, but no file or temporary does. The size mismatch above
    // stopped the run before that folder was made.
    EXPECT_EQ(tree(program()), "vf4 ");
}

TEST_F(Bring, UnreadableSourceNamesTheSystemsReason) {
    user_files();
    System sys = system(os_mac);
    sys.free_space = [this](const std::string&) {
        // The plan has already taken looks.ini as a file when a folder replaces it.
        std::filesystem::remove(user() + "/looks.ini");
        std::filesystem::create_directories(user() + "/looks.ini");
        return free_bytes;
    };
    EXPECT_EQ(bring(sys), copy_failed);
    // A folder in the file's place is refused at the open, never read.
    EXPECT_EQ(lines.back(), "  " + user() + "/looks.ini is not a regular file");
}

TEST_F(Bring, StaleTemporariesSwept) {
    user_files();
    std::string old_one = program() + "/settings.ini.copy-1";
    std::string young_one = program() + "/settings.ini.copy-2";
    // Starts like a temporary of settings.ini but lacks ".copy-", so the sweep must pass it by.
    std::string other = program() + "/settings.ini.tmp";
    put(old_one, "half");
    put(young_one, "half");
    put(other, "");
    // The age limit bring_files uses lies between these two values.
    age(old_one, 120);
    age(young_one, 10);
    EXPECT_EQ(bring(system(os_mac)), program_default);
    EXPECT_FALSE(exists(old_one));
    EXPECT_TRUE(exists(young_one)) << "a running copy's temporary stays";
    EXPECT_TRUE(exists(other));

    // With a limit of 0 age no longer protects the file; only being named as the one to keep does.
    sweep_copies(program() + "/settings.ini", young_one, 0);
    EXPECT_TRUE(exists(young_one)) << "the kept one";
    sweep_copies(program() + "/settings.ini", "", 0);
    EXPECT_FALSE(exists(young_one));
    sweep_copies(dir.file("none/settings.ini"), "", 0);  // no folder: nothing happens
}

// Two processes bring the same files at the same moment.
TEST_F(Bring, TwoProcessesAtOnce) {
    user_files();
    // 4 MiB makes each copy last longer, giving the two processes more time to overlap.
    put(user() + "/vf4/sram.bin", std::string(4 << 20, 's'));
    std::string payload = get(user() + "/vf4/sram.bin");
    for (int round = 0; round < 5; ++round) {
        // Each round starts from an empty program folder, so both processes find everything still
        // to bring.
        std::filesystem::remove_all(program());
        std::filesystem::create_directories(program());
        // A starting gate: nothing is ever written to the pipe. A read on it blocks until every
        // write end is closed, then returns 0.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t kids[2];
        for (pid_t& kid : kids) {
            kid = ::fork();
            ASSERT_GE(kid, 0);
            // The child closes its inherited write end, or its own read would never see the end of
            // the pipe. It leaves through _exit, so it never runs on into the parent's loop or the
            // test program's exit handlers.
            if (kid == 0) {
                char c;
                ::close(go[1]);
                if (::read(go[0], &c, 1) != 0)
                    ::_exit(3);
                Choice ch;
                std::vector<std::string> l;
                Reason r = bring_files(in, system(os_mac), program(), user(), ch, l);
                ::_exit(r == program_default ? 0 : 1);
            }
        }
        ::close(go[0]);
        ::close(go[1]);  // both start now
        for (pid_t kid : kids) {
            int status = 0;
            ASSERT_EQ(::waitpid(kid, &status, 0), kid);
            ASSERT_TRUE(WIFEXITED(status));
            // Both must succeed, including the one that finds files already put there by the
            // other. Exit code 3 would mean the gate failed, 1 that bring_files gave another
            // reason.
            EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
        }
        EXPECT_EQ(get(program() + "/settings.ini"), "game = vf4\n");
        EXPECT_EQ(get(program() + "/vf4/sram.bin"), payload);
        // The full list also proves that neither process left a temporary behind.
        EXPECT_EQ(tree(program()), "looks.ini settings.ini vf4 vf4/eeprom.bin vf4/sram.bin ");
    }
}

}  // namespace

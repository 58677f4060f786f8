// The profiles in the running front end on the demo set: what the game
// reports reaches unlocks.ini, and a looks.ini the run couldn't write stays
// due. Fields are counted, never time.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "app/frontend/frontend_run.h"
#include "game/offline_hook.h"
#include "tests/support/demo_run.h"
#include "tests/support/sanitized_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the front end inside the test process for 12 fields and judges it by its exit status, its
// stderr and the files in the run's data folder. Each test writes settings.ini and fills in the
// hooks before run_logged, which reads them during the run. One hook slips an award into the
// game's report queue, and the one at quit tells which profile data is still unsaved. The files
// are read back only after the run has returned.
std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the folder first, because an ofstream doesn't make missing directories. The stream is a
// temporary that closes at the end of its statement, so the file is complete before the run
// starts. Every run gets update_check = 0 ahead of its own lines.
void write_settings(const qv::DemoRun& run, const std::string& text) {
    fs::create_directories(run.dir / "data");
    std::ofstream(run.dir / "data" / "settings.ini") << "update_check = 0\n" << text;
}

// The capture has to be ended on the same path that began it, so the status is kept until the log
// is fetched. The hooks go in by pointer and must outlive the run.
int run_logged(qv::DemoRun& run, frontend::TestHooks& hooks, std::string& log) {
    testing::internal::CaptureStderr();
    const int status = run.start({"--interp", "--no-sound", "--fields", "12", QV_DEMO_SET}, &hooks);
    log = testing::internal::GetCapturedStderr();
    return status;
}

TEST(ProfilesRun, AQueuedAwardReachesUnlocksIniAtQuit) {
    qv::DemoRun run("profiles-inproc", "award");
    write_settings(run, "");
    frontend::TestHooks hooks;
    bool queued = false;
    // Called again and again during the run, so the flag lets one award through, once the field
    // count has reached 3. That leaves later fields of the 12 for the front end to take it up.
    hooks.each_hook_state = [&](naomi2::Vf4HookState& state, uint64_t fields) {
        if (queued || fields < 3)
            return;
        naomi2::Vf4AwardRecord a;
        a.side = 0;
        a.fighter = 2;
        a.won = 1;
        a.opponent_present = 0;
        a.counted = 1;
        a.items[0] = {5};
        // The queue is shared under results_mutex; the lock lasts until the lambda returns.
        std::lock_guard<std::mutex> lock(state.results_mutex);
        state.awards.push_back(a);
        queued = true;
    };
    // Starts as the opposite of what is expected, so the test also fails if the quit hook is never
    // called.
    bool unlocks_left = true;
    hooks.at_quit = [&](bool, bool unlocks_changed) { unlocks_left = unlocks_changed; };
    std::string log;
    ASSERT_EQ(run_logged(run, hooks, log), 0) << log;
    ASSERT_TRUE(queued);
    EXPECT_FALSE(unlocks_left);
    EXPECT_NE(log.find("Items: player 1 (profile 1) won against the computer as fighter 2: 1 points, rank 0 to 0, "
                       "1 items\n"),
              std::string::npos)
        << log;
    const std::string ini = read_text(run.dir / "data" / "unlocks.ini");
    // The last field is 64 hex digits with one bit for each item: item 5 is 1 << 5 = 0x20, hence
    // 62 zeros and then 20. The profile is counted from 0 here, while the log calls the same one
    // profile 1.
    EXPECT_NE(ini.find("\nfighter = 0 2 1 1 0 " + std::string(62, '0') + "20\n"), std::string::npos) << ini;
}

// unlocks.ini refused at quit (read-only): said with the reason, left as
// it was, and the run ends with status 1 as a failed backup save does.
TEST(ProfilesRun, UnlocksIniThatCannotBeSavedEndsWithStatus1) {
    qv::DemoRun run("profiles-inproc", "award-read-only");
    write_settings(run, "");
    const fs::path ini = run.dir / "data" / "unlocks.ini";
    std::ofstream(ini) << "# mine\n";
    // Replaces the whole permission set, which drops the owner's write bit. It has to come after
    // the line above has been written.
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    frontend::TestHooks hooks;
    bool queued = false;
    hooks.each_hook_state = [&](naomi2::Vf4HookState& state, uint64_t fields) {
        if (queued || fields < 3)
            return;
        naomi2::Vf4AwardRecord a;
        a.side = 0;
        a.fighter = 2;
        a.won = 1;
        a.counted = 1;
        std::lock_guard<std::mutex> lock(state.results_mutex);
        state.awards.push_back(a);
        queued = true;
    };
    bool unlocks_left = false;
    hooks.at_quit = [&](bool, bool unlocks_changed) { unlocks_left = unlocks_changed; };
    std::string log;
    EXPECT_EQ(run_logged(run, hooks, log), 1) << log;
    // Without a queued award there would be nothing to save, and the checks below would say
    // nothing about a refused save.
    ASSERT_TRUE(queued);
    EXPECT_TRUE(unlocks_left);
    EXPECT_NE(log.find("couldn't save " + ini.string() + ": it is read-only\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ending with status 1"), std::string::npos) << log;
    EXPECT_EQ(read_text(ini), "# mine\n");
}

// Fails the way the C rename does, with -1 and a reason in errno, so the error path runs without a
// faulty disk.
int rename_fails(const char*, const char*) {
    errno = EIO;
    return -1;
}

TEST(ProfilesRun, LegacyLooksAreWrittenAndAFailedWriteStaysDue) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "rename fails" : "saved");
        qv::DemoRun run("profiles-inproc", fail ? "looks-fail" : "looks");
        // The look is given in settings.ini, with no looks.ini written beforehand, so the run
        // itself has to carry it over and save it.
        write_settings(run, "look_2 = 1 2 3 4 1 2 3 4 1 2\n");
        frontend::TestHooks hooks;
        if (fail)
            hooks.looks_save_ops.rename = rename_fails;
        // Starts as the opposite of the expected value, so a quit hook that never runs shows up in
        // both passes.
        bool looks_left = !fail;
        hooks.at_quit = [&](bool looks_changed, bool) { looks_left = looks_changed; };
        std::string log;
        // A save that failed at quit ends the run with status 1.
        ASSERT_EQ(run_logged(run, hooks, log), fail ? 1 : 0) << log;
        const fs::path looks = run.dir / "data" / "looks.ini";
        EXPECT_EQ(looks_left, fail);
        if (fail) {
            EXPECT_FALSE(fs::exists(looks));
            EXPECT_NE(log.find("couldn't save " + looks.string()), std::string::npos) << log;
            continue;
        }
        const std::string ini = read_text(looks);
        EXPECT_EQ(ini.rfind("# Game > Customize's looks:", 0), 0u) << ini;
        const size_t p1 = ini.find("profile = PLAYER 1\n"), p2 = ini.find("profile = PLAYER 2\n");
        // look_2 becomes slot 2, followed by a 0 and the ten values in their old order. The space
        // before the line end is part of the text looked for. Its place after player 1's heading
        // and before player 2's shows which profile got it.
        const size_t slot = ini.find("slot = 2 0 1 2 3 4 1 2 3 4 1 2 \n");
        EXPECT_NE(slot, std::string::npos) << ini;
        EXPECT_GT(slot, p1);
        EXPECT_LT(slot, p2);
    }
}

}  // namespace

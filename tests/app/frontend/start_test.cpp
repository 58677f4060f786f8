// The program's start-up as a player meets it, run as a child process on
// the demo set under SDL's dummy drivers: its own home and data folder, and
// a PATH holding only a stand-in zenity that answers the message box and the
// file chooser (SDL's box runs zenity too) and notes what each was asked.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/tied_process.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Start : public testing::Test {
protected:
    Start() {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root = fs::path(QV_BINARY_DIR) / "tests" / "frontend-start" / name;
        fs::remove_all(root);
        for (const char* d : {"home", "data", "bin", "sets"}) fs::create_directories(root / d);
        write_text(root / "data" / "settings.ini", "update_check = 0\n");
        demo = fs::path(QV_DEMO_SET).parent_path();
    }

    // The stand-in zenity: the box gets `box_answer` (a button's label), the
    // chooser `chosen` (a cancel when empty).
    void zenity(const std::string& box_answer, const std::string& chosen) {
        const fs::path p = root / "bin" / "zenity";
        write_text(p, "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf -- '----\\n'; } >> '" +
                          (root / "asked.txt").string() + "'\n" +
                          "if [ \"$1\" = --question ]; then printf '%s\\n' '" + box_answer + "'; exit 0; fi\n" +
                          (chosen.empty() ? "exit 1\n" : "printf '%s\\n' '" + chosen + "'\nexit 0\n"));
        ::chmod(p.c_str(), 0755);
    }

    // The demo set copied into sets/.
    void copy_demo() {
        for (const char* f : {"vf4cart.zip", "naomi2.zip"})
            fs::copy_file(demo / f, root / "sets" / f, fs::copy_options::overwrite_existing);
    }

    // Runs build/quorvane in `cwd` (the test's folder when empty); its
    // standard output and error go to files, so the log goes to log.txt.
    int run(std::vector<std::string> args, const fs::path& cwd = {}) {
        args.insert(args.begin(), QV_QUORVANE);
        std::vector<std::string> env = {
            "PATH=" + (root / "bin").string(), "HOME=" + (root / "home").string(),
            "VF4_DATA=" + (root / "data").string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
            "VF4_CLOCK=fixed", "OMBREL_NO_RELAUNCH=1"};
        if (const char* mark = std::getenv("QV_TEST_RUN"))  // tools/test's mark of what the tests started
            env.push_back(std::string("QV_TEST_RUN=") + mark);
        const std::string dir = (cwd.empty() ? root : cwd).string();
        const int out = ::open((root / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = ::open((root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = qvtest::spawn_tied(args, {.out = out, .err = err, .dir = dir.c_str()}, &env);
        ::close(out);
        ::close(err);
        if (pid < 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    void asked_for_again(const fs::path& named, const std::string& why);

    std::string log() const { return read_text(root / "data" / "log.txt"); }
    std::string asked() const { return read_text(root / "asked.txt"); }
    std::string out() const { return read_text(root / "stdout.txt"); }
    std::string err() const { return read_text(root / "stderr.txt"); }

    fs::path root, demo;
};

// Flips bytes inside one member's packed data.
void damage_member(const fs::path& zip, const std::string& member) {
    std::string bytes = read_text(zip);
    const size_t name = bytes.find(member);  // the local header's copy comes first
    ASSERT_NE(name, std::string::npos);
    ASSERT_GE(name, 30u);
    const size_t header = name - 30;
    const size_t extra = uint8_t(bytes[header + 28]) | uint8_t(bytes[header + 29]) << 8;
    const size_t data = name + member.size() + extra;
    for (size_t i = 2; i < 18; ++i) bytes[data + i] = char(bytes[data + i] ^ 0x5A);
    write_text(zip, bytes);
}

void cut_in_half(const fs::path& zip) {
    const std::string bytes = read_text(zip);
    write_text(zip, bytes.substr(0, bytes.size() / 2));
}

// The box says `why` and where it looked, the chooser follows and the demo
// set it gives is played.
void Start::asked_for_again(const fs::path& named, const std::string& why) {
    zenity("Choose...", (demo / "vf4cart.zip").string());
    EXPECT_EQ(run({"--interp", "--no-sound", "--window", "--fields", "3", named.string()}), 0) << log();
    const std::string a = asked();
    const size_t box = a.find("--question"), chooser = a.find("--file-selection");
    ASSERT_NE(box, std::string::npos) << "no message box\n" << log();
    EXPECT_NE(chooser, std::string::npos) << "no file chooser";
    EXPECT_LT(box, chooser) << "the box comes first";
    EXPECT_TRUE(has(a, "--text\n" + why)) << a;
    EXPECT_TRUE(has(a, "Looked in: " + named.parent_path().string())) << a;
    const std::string l = log();
    EXPECT_TRUE(has(l, "roms: " + why)) << l;
    EXPECT_TRUE(has(l, "game: vf4cart from " + (demo / "vf4cart.zip").string())) << l;
}

TEST_F(Start, EveryUnusableSetIsAskedForTheSameWay) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& sets)> make;
        const char* zip;  // named on the command line, in sets/
        std::string why;
    };
    const Case cases[] = {
        {"damaged member", [](const fs::path& s) { damage_member(s / "vf4cart.zip", "mpr-23918.ic23s"); },
         "vf4cart.zip", "vf4cart.zip can't be used: its file mpr-23918.ic23s is damaged."},
        {"cut short", [](const fs::path& s) { cut_in_half(s / "vf4cart.zip"); }, "vf4cart.zip",
         "vf4cart.zip can't be used: it isn't a whole zip file (it is cut short or damaged)."},
        {"damaged BIOS", [](const fs::path& s) { damage_member(s / "naomi2.zip", "epr-23608c.ic27"); },
         "vf4cart.zip", "naomi2.zip can't be used: its file epr-23608c.ic27 is damaged."},
        {"BIOS cut short", [](const fs::path& s) { cut_in_half(s / "naomi2.zip"); }, "vf4cart.zip",
         "naomi2.zip can't be used: it isn't a whole zip file"},
        {"no BIOS", [](const fs::path& s) { fs::remove(s / "naomi2.zip"); }, "vf4cart.zip",
         "naomi2.zip (the NAOMI 2 BIOS) isn't beside it."},
        {"no zip", [](const fs::path&) {}, "nowhere/vf4cart.zip", "vf4cart.zip wasn't found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root / "asked.txt");
        fs::remove_all(root / "data" / "vf4cart");
        copy_demo();
        c.make(root / "sets");
        asked_for_again(root / "sets" / c.zip, c.why);
    }
}

TEST_F(Start, NoSetFoundSaysWhichSetsAndWhereItLooked) {
    zenity("Quit", "");
    EXPECT_EQ(run({"--interp", "--no-sound", "--fields", "3"}), 1);
    const std::string a = asked();
    EXPECT_TRUE(has(a, "--text\nvf4evoct.zip wasn't found.\n")) << a;
    EXPECT_TRUE(has(a, "vf4evoct, vf4evo, vf4tuned, vf4cart and vf4 (MAME's names), each with naomi2.zip beside it"))
        << a;
    for (const fs::path& folder : {root / "data" / "roms", root / "home" / "Downloads"})
        EXPECT_TRUE(has(a, folder.string())) << a;
    EXPECT_FALSE(has(a, "--file-selection")) << "Quit shows no chooser";
    const std::string l = log();
    EXPECT_TRUE(has(l, "roms: put a set's zip")) << l;
    EXPECT_TRUE(has(l, (root / "data" / "roms").string())) << l;
    EXPECT_FALSE(has(l, "no file chooser here")) << "a chooser was there; the player chose Quit\n" << l;
    EXPECT_TRUE(has(l, "no game to play")) << l;
}

TEST_F(Start, HeadlessTheLogSaysWhereToPutASet) {
    write_text(root / "bin" / "zenity", "");  // none runnable: neither box nor chooser
    EXPECT_EQ(run({"--interp", "--no-sound", "--fields", "3"}), 1);
    EXPECT_TRUE(has(log(), "roms: put a set's zip")) << log();
}

TEST_F(Start, AZipNamedRelativeIsFoundAndRememberedWhole) {
    copy_demo();
    fs::create_directories(root / "sets" / "more");
    zenity("Quit", "");
    ASSERT_EQ(run({"--interp", "--no-sound", "--window", "--fields", "3", "--roms", "more", "vf4cart.zip"},
                  root / "sets"),
              0)
        << log();
    const std::string ini = read_text(root / "data" / "settings.ini");
    EXPECT_TRUE(has(ini, "zip_vf4cart = " + (root / "sets" / "vf4cart.zip").string() + "\n")) << ini;
    EXPECT_TRUE(has(ini, "roms = " + (root / "sets" / "more").string() + "\n")) << ini;
    EXPECT_FALSE(has(asked(), "--question"));
}

TEST_F(Start, HelpAndUsageErrorsLeaveTheLogAlone) {
    write_text(root / "data" / "log.txt", "a real log\n");
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_TRUE(has(out(), "usage: quorvane")) << out();
    EXPECT_EQ(run({"--no-such-option"}), 2);
    EXPECT_TRUE(has(err(), "unknown option '--no-such-option'")) << err();
    EXPECT_TRUE(has(err(), "usage: quorvane")) << err();
    EXPECT_EQ(run({"--scale", "9"}), 2);
    EXPECT_EQ(log(), "a real log\n");
    EXPECT_FALSE(fs::exists(root / "data" / "log.1.txt"));
}

// Wider than any screen (and than SDL takes): lowered to the screen before
// the window opens. SDL's refusal of a size the screen could show is tried
// under Xvfb with a wider screen (x11_window.py).
TEST_F(Start, ASavedWindowSizeNoScreenShowsIsLowered) {
    write_text(root / "data" / "settings.ini", "update_check = 0\nwindow_w = 16385\nwindow_h = 600\n");
    EXPECT_EQ(run({"--interp", "--no-sound", "--window", "--fields", "3", (demo / "vf4cart.zip").string()}), 0)
        << log();
    const std::string l = log();
    EXPECT_TRUE(has(l, "window: the saved size 16385 x 600 is larger than the largest screen (1024 x 768), "
                       "1024 x 600 instead"))
        << l;
    const std::string ini = read_text(root / "data" / "settings.ini");
    EXPECT_FALSE(has(ini, "window_w = 16385"));
    EXPECT_TRUE(has(ini, "window_w = 1024\nwindow_h = 600\n")) << ini;
}

}  // namespace

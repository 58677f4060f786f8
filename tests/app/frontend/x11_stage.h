#pragma once
// A stage for the menus in a real X window: an Xvfb server of the test's
// own (its display found by Xvfb itself, its framebuffer in a file of the
// test's folder), the front end's window on it with a picture of the
// test's choosing, the menu host drawn over it as the front end draws it,
// and the pixels read back from the server's framebuffer.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frontend/frontend_draw.h"
#include "app/frontend/frontend_window.h"
#include "app/settings/settings.h"
#include "ui/menu.h"

extern char** environ;

namespace x11test {

// An Xvfb server on a display it chose itself, its screen kept in a file.
class XServer {
public:
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    XServer(const std::filesystem::path& dir, int w, int h) : dir_(dir), w_(w), h_(h) {}
    ~XServer() { stop(); }

    bool start(std::string& why) {
        std::filesystem::create_directories(dir_);
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe";
            return false;
        }
        const std::string fd = std::to_string(fds[1]), screen = std::to_string(w_) + "x" + std::to_string(h_) + "x24";
        const std::string fbdir = dir_.string();
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-fbdir", fbdir,
                                         "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acts;
        posix_spawn_file_actions_init(&acts);
        posix_spawn_file_actions_addclose(&acts, fds[0]);
        posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&acts, 2, (dir_ / "xvfb.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawnp(&pid_, "Xvfb", &acts, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acts);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid_ = -1;
            why = "Xvfb could not be started (package xvfb)";
            return false;
        }
        std::string number;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0)
                break;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb named no display";
            return false;
        }
        display_ = std::stoi(number);
        return map_screen(why);
    }
    void stop() {
        if (frame_ && frame_ != MAP_FAILED)
            munmap(frame_, frame_bytes_);
        frame_ = nullptr;
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    int display() const { return display_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // The screen's pixel at (x, y) as R, G, B.
    void pixel(int x, int y, std::uint8_t rgb[3]) const {
        const std::uint8_t* p = pixels_ + static_cast<std::size_t>(y) * line_ + static_cast<std::size_t>(x) * 4;
        rgb[0] = p[off_[0]];
        rgb[1] = p[off_[1]];
        rgb[2] = p[off_[2]];
    }

private:
    // The XWD file Xvfb keeps its screen in, mapped once.
    bool map_screen(std::string& why) {
        const std::filesystem::path file = dir_ / "Xvfb_screen0";
        const int fd = open(file.c_str(), O_RDONLY);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 100) {
            if (fd >= 0)
                close(fd);
            why = "no framebuffer file";
            return false;
        }
        frame_bytes_ = static_cast<std::size_t>(st.st_size);
        frame_ = mmap(nullptr, frame_bytes_, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (frame_ == MAP_FAILED) {
            why = "the framebuffer file cannot be mapped";
            return false;
        }
        const auto* b = static_cast<const std::uint8_t*>(frame_);
        auto word = [b](int i) {
            return std::uint32_t(b[i * 4]) << 24 | std::uint32_t(b[i * 4 + 1]) << 16 |
                   std::uint32_t(b[i * 4 + 2]) << 8 | b[i * 4 + 3];
        };
        const std::uint32_t header = word(0), version = word(1), height = word(5), order = word(7);
        const std::uint32_t bits = word(11), line = word(12), colours = word(19);
        if (version != 7 || bits != 32 || height != std::uint32_t(h_)) {
            why = "the framebuffer is not 32-bit XWD";
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t m = word(14 + i);
            const int k = m == 0xFF ? 0 : m == 0xFF00 ? 1 : m == 0xFF0000 ? 2 : -1;
            if (k < 0) {
                why = "unknown framebuffer masks";
                return false;
            }
            off_[i] = order == 0 ? k : 3 - k;
        }
        line_ = line;
        pixels_ = b + header + colours * 12;
        if (header + colours * 12 + std::size_t(line) * height > frame_bytes_) {
            why = "the framebuffer file is short";
            return false;
        }
        return true;
    }

    std::filesystem::path dir_;
    int w_, h_;
    pid_t pid_ = -1;
    int display_ = -1;
    void* frame_ = nullptr;
    std::size_t frame_bytes_ = 0;
    const std::uint8_t* pixels_ = nullptr;
    std::size_t line_ = 0;
    int off_[3] = {0, 1, 2};
};

// Where the X server has the window now, from the server itself.
struct WindowPlace {
    int x = 0, y = 0, w = 0, h = 0;
};

// Both after a sync with the server (x11_place.cpp keeps Xlib to itself).
bool window_place(SDL_Window* win, WindowPlace& out);
// Everything sent to the X server so far has been done.
void x_sync(SDL_Window* win);

// A picture of one colour, as the drawing thread hands pictures on.
inline frontend::Picture plain_picture(std::uint8_t r, std::uint8_t g, std::uint8_t b, int w = 640, int h = 480) {
    frontend::Picture p;
    p.width = std::uint32_t(w);
    p.height = std::uint32_t(h);
    p.pixels.assign(std::size_t(w) * std::size_t(h), 0xFF000000u | std::uint32_t(b) << 16 | std::uint32_t(g) << 8 | r);
    return p;
}

}  // namespace x11test

// n2run render FRAME... -o DIR [--aspect N] [--scale N]: draws frame files
// (as --dump-frames writes them) into DIR/<name>.png and prints one line
// each: the picture's file and size.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/ta/ta_frame_file.h"
#include "tools/n2run/n2run.h"
#include "tools/n2run/pictures.h"

namespace {

int render(int argc, char** argv) {
    std::vector<std::string> files;
    std::string dir;
    n2run::PictureShape shape;
    for (int i = 1; i < argc; ++i) {
        bool takes = !std::strcmp(argv[i], "-o") || !std::strcmp(argv[i], "--aspect") || !std::strcmp(argv[i], "--scale");
        if (!takes) {
            if (argv[i][0] == '-' && argv[i][1] != '\0') {
                std::fprintf(stderr, "n2run render: unknown option '%s'\n", argv[i]);
                return 2;
            }
            files.emplace_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "n2run render: %s needs a value\n", argv[i]);
            return 2;
        }
        std::string error;
        if (!std::strcmp(argv[i], "-o"))
            dir = argv[i + 1];
        else if (!n2run::parse_shape_option(argv[i], argv[i + 1], shape, error)) {
            std::fprintf(stderr, "n2run render: %s\n", error.c_str());
            return 2;
        }
        ++i;
    }
    if (files.empty() || dir.empty()) {
        std::fprintf(stderr, "usage: n2run render FRAME... -o DIR [--aspect N] [--scale N]\n");
        return 2;
    }
    std::string error;
    if (!n2run::make_folder(dir, error)) {
        std::fprintf(stderr, "n2run render: %s\n", error.c_str());
        return 1;
    }
    naomi2::rend::Renderer renderer;
    renderer.aspect = shape.aspect;
    renderer.scale = shape.scale;
    naomi2::Ta::Frame frame;
    std::vector<uint8_t> vram, scratch;
    int code = 0;
    for (const std::string& file : files) {
        if (!naomi2::read_ta_frame_file(file, frame, error, &vram)) {
            std::fprintf(stderr, "n2run render: %s\n", error.c_str());
            code = 1;
            continue;
        }
        if (vram.empty()) std::fprintf(stderr, "n2run render: %s has no video memory; drawn over zeros\n", file.c_str());
        n2run::draw_frame(renderer, frame, vram.data(), vram.size(), scratch);
        std::string out = (std::filesystem::path(dir) / std::filesystem::path(file).stem()).string() + ".png";
        if (!n2run::write_png(out, renderer.pixels.data(), renderer.width, renderer.height, error)) {
            std::fprintf(stderr, "n2run render: %s\n", error.c_str());
            code = 1;
            continue;
        }
        std::printf("%s %ux%u\n", out.c_str(), renderer.width, renderer.height);
    }
    return code;
}

}  // namespace

N2RUN_COMMAND("render", "render FRAME... -o DIR [--aspect N] [--scale N]   (frames written by --dump-frames)",
              render);

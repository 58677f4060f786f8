// n2run render FRAME... -o DIR [--aspect N] [--scale N] [--raster cpu|gpu] [--blend W]: draws
// frame files (as --dump-frames writes them) into DIR/<name>.png and prints
// one line each: the picture's file and size. A render to a texture is drawn
// into its texture, for the frames after it, and named on standard error.
// With --blend, two frames make one in-between picture at weight W (0 the
// first frame, 1 the second), DIR/<second name>-between.png.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/ta/ta_frame_file.h"
#include "tools/n2run/n2run.h"
#include "tools/n2run/pictures.h"

namespace {

// Draws saved frame files to PNG pictures with one renderer. The arguments are first sorted into
// files and settings and checked as a whole, then the folder is made, and the files are read,
// drawn and written in the order given. That order matters, because the renderer carries textures
// and the previous picture from one frame to the next. A file that cannot be read or written is
// reported and skipped, and the exit code becomes 1; bad usage returns 2 before anything is drawn.
int render(int argc, char** argv) {
    std::vector<std::string> files;
    std::string dir;
    n2run::PictureShape shape;
    bool blending = false;
    float blend = 1.0f;
    for (int i = 1; i < argc; ++i) {
        bool takes = !std::strcmp(argv[i], "-o") || !std::strcmp(argv[i], "--aspect") ||
                     !std::strcmp(argv[i], "--scale") || !std::strcmp(argv[i], "--raster") ||
                     !std::strcmp(argv[i], "--blend");
        if (!takes) {
            // A lone "-" is taken as a file name; only a dash with something after it counts as an
            // option.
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
        if (!std::strcmp(argv[i], "-o")) {
            dir = argv[i + 1];
        } else if (!std::strcmp(argv[i], "--blend")) {
            char* end = nullptr;
            blend = std::strtof(argv[i + 1], &end);
            // Writing the range as a negated test also refuses "nan", for which both comparisons
            // are false. "0.5x" is refused because *end is then 'x'.
            if (end == argv[i + 1] || *end || !(blend >= 0.0f && blend <= 1.0f)) {
                std::fprintf(stderr, "n2run render: --blend needs a weight from 0 to 1, not '%s'\n", argv[i + 1]);
                return 2;
            }
            blending = true;
        } else if (!n2run::parse_shape_option(argv[i], argv[i + 1], shape, error)) {
            std::fprintf(stderr, "n2run render: %s\n", error.c_str());
            return 2;
        }
        // Steps over the value, which would otherwise be read as a frame file on the next turn.
        ++i;
    }
    if (files.empty() || dir.empty()) {
        std::fprintf(stderr, "usage: n2run render FRAME... -o DIR [--aspect N] [--scale N] [--raster cpu|gpu] [--blend W]\n");
        return 2;
    }
    // Checked after the loop because --blend may stand before, between or after the file names.
    if (blending && files.size() != 2) {
        std::fprintf(stderr, "n2run render: --blend draws between two frames, not %zu\n", files.size());
        return 2;
    }
    std::string error;
    if (!n2run::make_folder(dir, error)) {
        std::fprintf(stderr, "n2run render: %s\n", error.c_str());
        return 1;
    }
    naomi2::rend::Renderer renderer;
    n2run::apply_shape(renderer, shape);
    naomi2::Ta::Frame frame;
    std::vector<uint8_t> vram, scratch;
    int code = 0;
    for (size_t at = 0; at < files.size(); ++at) {
        const std::string& file = files[at];
        if (!naomi2::read_ta_frame_file(file, frame, error, &vram)) {
            std::fprintf(stderr, "n2run render: %s\n", error.c_str());
            code = 1;
            continue;
        }
        if (vram.empty()) std::fprintf(stderr, "n2run render: %s has no video memory; drawn over zeros\n", file.c_str());
        // The first frame of a blend is drawn at full weight and gets no file. It only leaves its
        // picture in the renderer, for the second frame to be mixed with.
        if (blending && at == 0) {
            // The previous picture the in-between moves back towards.
            n2run::draw_frame(renderer, frame, vram.data(), vram.size(), scratch);
            continue;
        }
        // A render to a texture leaves the exit code alone, since it is normal input. Skipping the
        // write matters, as the renderer's pixels still hold the picture before it.
        if (!n2run::draw_frame(renderer, frame, vram.data(), vram.size(), scratch, blending ? blend : 1.0f)) {
            std::fprintf(stderr, "n2run render: %s is a render to a texture: drawn into its texture, no picture\n",
                         file.c_str());
            continue;
        }
        // Only the stem of the input is kept: "in/a.bin" with -o out gives out/a.png, or
        // out/a-between.png when blending.
        std::string out = (std::filesystem::path(dir) / std::filesystem::path(file).stem()).string() +
                          (blending ? "-between.png" : ".png");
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

// The usage text is what the main --help prints after "n2run", so it starts with the command's own
// name.
N2RUN_COMMAND("render",
              "render FRAME... -o DIR [--aspect N] [--scale N] [--raster cpu|gpu] [--blend W]   (frames written by --dump-frames)",
              render);

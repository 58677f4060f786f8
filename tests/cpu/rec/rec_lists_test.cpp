// The --rec-lists file: what it accepts, what makes it damaged, and that
// writing and reading give the same lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/rec/rec_lists.h"

namespace {

// The format number is part of the match: the same line ending in 2 is refused below. The CR LF
// cases spell the header out because this constant ends in a bare LF.
const std::string kHeader = "quorvane recompiler lists 1\n";

TEST(RecListsFile, FormatAndParseAgree) {
    // The lists must be ascending and share no address, or the parser would refuse the text made
    // from them. 0x0DFFFFFE is the last even address in RAM, so the upper bound is covered too.
    const sh4rec::Rec::Lists l{{0x0C000600, 0x0C000620, 0x0C0012A4}, {0x0C008000, 0x0DFFFFFE}};
    const std::string text = sh4rec::format_rec_lists(l);
    // Fixes the exact layout: entries before boots, and addresses as eight upper-case hex digits
    // without a prefix.
    EXPECT_EQ(text, kHeader +
                        "entry 0C000600\nentry 0C000620\nentry 0C0012A4\nboot 0C008000\nboot 0DFFFFFE\n");
    sh4rec::Rec::Lists back;
    std::string error;
    ASSERT_TRUE(sh4rec::parse_rec_lists(text, back, error)) << error;
    EXPECT_EQ(back.entries, l.entries);
    EXPECT_EQ(back.boots, l.boots);
}

TEST(RecListsFile, CrLfLineEndsAndBlankLinesAreRead) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"CR LF", "quorvane recompiler lists 1\r\nentry 0C000600\r\nboot 0C008000\r\n"},
        {"trailing blank line", kHeader + "entry 0C000600\nboot 0C008000\n\n"},
        {"CR LF and a blank line", "quorvane recompiler lists 1\r\nentry 0C000600\r\nboot 0C008000\r\n\r\n"},
    };
    for (const auto& c : cases) {
        sh4rec::Rec::Lists l;
        std::string error;
        ASSERT_TRUE(sh4rec::parse_rec_lists(c.text, l, error)) << c.name << ": " << error;
        EXPECT_EQ(l.entries, std::vector<uint32_t>{0x0C000600}) << c.name;
        EXPECT_EQ(l.boots, std::vector<uint32_t>{0x0C008000}) << c.name;
    }
}

TEST(RecListsFile, DamagedFilesAreRefused) {
    // Order is strict, so an equal neighbour is refused like a descending one, and an address may
    // stand in one list only. 0C000601 fails for its low bit, and C000600 for having seven digits,
    // although its value would fit.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"other header", "quorvane recompiler lists 2\n"},
        {"odd address", kHeader + "entry 0C000601\n"},
        {"outside RAM", kHeader + "entry 0E000600\n"},
        {"short address", kHeader + "entry C000600\n"},
        {"not hex", kHeader + "entry 0C00060G\n"},
        {"unknown kind", kHeader + "seed 0C000600\n"},
        {"out of order", kHeader + "entry 0C000620\nentry 0C000600\n"},
        {"duplicate", kHeader + "boot 0C000620\nboot 0C000620\n"},
        {"in both lists", kHeader + "entry 0C000620\nboot 0C000620\n"},
        {"truncated line", kHeader + "entry 0C000600\nentr"},
    };
    for (const auto& c : cases) {
        sh4rec::Rec::Lists l;
        std::string error;
        EXPECT_FALSE(sh4rec::parse_rec_lists(c.text, l, error)) << c.name;
        // A refusal must also leave a message in the error string.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace

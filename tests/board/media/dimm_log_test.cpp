// VF4DIMMLOG: every DIMM command is logged before it runs. The switch is
// read once per process, so this executable sets it before any test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/media/media_board.h"

namespace {

const bool log_switch_set = [] { return setenv("VF4DIMMLOG", "1", 1) == 0; }();

TEST(DimmLog, CommandsAreLoggedWithTheirBlockWords) {
    ASSERT_TRUE(log_switch_set);
    naomi2::MediaBoard m;
    m.gdrom = true;
    m.rom.assign(0x1000000, 0);
    const uint32_t block = 0x800000 + 2 * 0x1000;
    for (uint32_t i = 0; i < 6; ++i) m.rom[block + 4 * i] = uint8_t(0x10 + i);
    m.dimm_command = 0x2002;
    m.dimm_offset = 0x0040;
    m.dimm_param_high = 0x1234;
    m.dimm_param_low = 0x5678;
    testing::internal::CaptureStderr();
    m.execute_dimm_command();
    m.dimm_command = 0x6000;
    m.execute_dimm_command();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              "DIMM cmd 2002 off 0040 par 12345678 | 10 11 12 13 14 15\n"
              "DIMM cmd 6000 off 0011 par ffffffff | 0 0 0 0 0 0\n");  // the first reply
}

}  // namespace

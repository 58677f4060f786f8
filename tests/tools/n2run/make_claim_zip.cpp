// Writes the hostile ROM folder the n2run file checks use:
//   make_claim_zip DIR
// DIR/naomi2.zip holds a BIOS member of 4 MB of deflated random bytes that
// records an unpacked size of 4 GiB - 1; DIR/vf4cart.zip is an empty set
// zip, so n2run gets as far as the BIOS.
#include <cstdio>
#include <random>
#include <string>

#include "tests/support/zip_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_claim_zip DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::mt19937 rng(16);
    std::vector<uint8_t> noise(4u << 20);
    for (uint8_t& b : noise) b = uint8_t(rng());
    const auto zip = zipw::make_zip({{.name = "epr-23608c.ic27", .data = noise, .unpacked_size = 0xFFFFFFFFu}});
    return zipw::write_file(dir + "/naomi2.zip", zip) && zipw::write_file(dir + "/vf4cart.zip", {}) ? 0 : 1;
}

#pragma once
// n2run --wav: the run's samples as a 16-bit stereo 44,100 Hz WAV file,
// written field by field so long runs do not hold every sample. It goes to
// a temporary beside the file; only finish() puts it in place, so a run
// that fails leaves an older WAV of that name as it was.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/safe_file.h"

namespace n2run {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the temporary with a header; false and a message when it cannot.
    bool open(const std::string& path, std::string& error);
    // Appends interleaved left/right samples and empties the vector.
    bool append(std::vector<int16_t>& samples, std::string& error);
    // Writes the final sizes into the header and puts the file in place.
    bool finish(std::string& error);
    uint64_t pairs() const { return data_bytes_ / 4; }

private:
    ReplacingFile file_;
    std::string path_;
    uint64_t data_bytes_ = 0;
};

}  // namespace n2run

#pragma once
// The session's frame as the online step runs it (vfnet::session_frame),
// with the length of each rollback it made kept for the tests to read.

#include <cstdint>
#include <vector>

#include "net/session.h"

namespace qv::net {

struct StepLog {
  std::vector<int32_t> rollback_lengths;
};

inline bool step_frame(vfnet::Session& s, uint16_t word, StepLog* out = nullptr) {
  const uint64_t rollbacks = s.rollbacks;
  const bool ran = vfnet::session_frame(s, word);
  if (out && s.rollbacks != rollbacks)
    out->rollback_lengths.push_back(s.rerun_last);
  return ran;
}

} // namespace qv::net

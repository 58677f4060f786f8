#pragma once
// Watch record fixtures: the lobby's frames record (the lobby writes it, the
// program only reads it) and start records with hand-made texts.
#include <string>

#include "net/watch/record.h"

namespace qvtest {

inline vfnet::Bytes lobby_frames(const vfnet::watch::FrameBatch& b) {
  using namespace vfnet;
  Bytes out;
  watch::put_header(out, watch::lobby_frames_record, b.id);
  put_u8(out, b.state);
  put_u32(out, b.lobby_frames);
  put_u32(out, b.watchers);
  for (uint8_t s : b.score)
    put_u8(out, s);
  put_u8(out, b.flags);
  put_u32(out, 0xA5A5A5A5u); // reserved
  put_u32(out, b.first);
  put_u32(out, uint32_t(b.words.size() / 2));
  for (uint16_t w : b.words)
    put_u16(out, w);
  put_u16(out, uint16_t(b.hashes.size()));
  for (const auto& h : b.hashes) {
    put_u32(out, h.frame);
    put_u64(out, h.hash);
  }
  return out;
}

// A start record whose description is the given text as it stands.
inline vfnet::Bytes raw_start(uint64_t id, const std::string& text, const vfnet::Bytes& boot, uint8_t version = 1) {
  using namespace vfnet;
  Bytes out;
  put_u32(out, watch::magic);
  put_u8(out, watch::start_record);
  put_u8(out, version);
  put_u64(out, id);
  put_u16(out, uint16_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  put_u32(out, uint32_t(boot.size()));
  out.insert(out.end(), boot.begin(), boot.end());
  return out;
}

} // namespace qvtest

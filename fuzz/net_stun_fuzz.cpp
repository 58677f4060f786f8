// STUN decoding and the integrity and fingerprint checks on any bytes; a
// decoded message must encode back to bytes that decode to the same message.
#include <cstdint>
#include <cstdlib>

#include "net/stun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vfnet::StunMessage m;
  if (!vfnet::StunMessage::decode(data, size, m))
    return 0;
  static const std::vector<uint8_t> key = vfnet::stun_long_term_key("alice", "quorvane.test", "secret1");
  vfnet::stun_integrity_ok(data, size, m, key);
  vfnet::stun_fingerprint_ok(data, size, m);
  vfnet::StunAddress a;
  for (uint16_t t : {vfnet::kMappedAddress, vfnet::kXorMappedAddress, vfnet::kXorPeerAddress,
                     vfnet::kXorRelayedAddress})
    if (m.address(t, a) && a.text().empty())
      std::abort();
  uint32_t lifetime;
  m.lifetime(lifetime);
  m.error_code();
  auto again = m.encode();
  vfnet::StunMessage back;
  if (!vfnet::StunMessage::decode(again.data(), again.size(), back) || back.type != m.type ||
      back.id != m.id || back.attributes.size() != m.attributes.size())
    std::abort();
  for (size_t i = 0; i < m.attributes.size(); ++i)
    if (back.attributes[i].type != m.attributes[i].type ||
        back.attributes[i].value != m.attributes[i].value)
      std::abort();
  return 0;
}

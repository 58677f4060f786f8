#pragma once
// Wraps a link and counts what goes through it by packet type, and settles.

#include <array>

#include "net/link.h"

namespace qv::net {

class CountingLink : public vfnet::Link {
public:
  vfnet::Link* inner;
  std::array<int, 16> sent_by_type{};
  int settles = 0;
  bool drop_sends = false;
  std::vector<std::vector<unsigned char>> sent;

  explicit CountingLink(vfnet::Link* inner) : inner(inner) {}
  void send(const void* data, int length) override {
    const auto* p = static_cast<const unsigned char*>(data);
    if (length > 4)
      sent_by_type[p[4] & 15] += 1;
    sent.emplace_back(p, p + length);
    if (!drop_sends)
      inner->send(data, length);
  }
  bool receive(std::vector<unsigned char>& into) override { return inner->receive(into); }
  void settle() override {
    ++settles;
    inner->settle();
  }
};

} // namespace qv::net

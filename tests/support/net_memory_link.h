#pragma once
// An in-memory pair of links: what one side sends the other receives, in
// order. Counts sends and settles for tests that look at the traffic.

#include <deque>
#include <vector>

#include "net/link.h"

namespace qv::net {

class MemoryLink : public vfnet::Link {
public:
  MemoryLink* peer = nullptr;
  std::deque<std::vector<unsigned char>> inbox;
  std::vector<std::vector<unsigned char>> sent;
  int settles = 0;
  bool deliver = true; // false: sends are only recorded

  static void pair(MemoryLink& a, MemoryLink& b) {
    a.peer = &b;
    b.peer = &a;
  }
  void send(const void* data, int length) override {
    const auto* p = static_cast<const unsigned char*>(data);
    sent.emplace_back(p, p + length);
    if (deliver && peer)
      peer->inbox.emplace_back(p, p + length);
  }
  bool receive(std::vector<unsigned char>& into) override {
    if (inbox.empty())
      return false;
    into = std::move(inbox.front());
    inbox.pop_front();
    return true;
  }
  void settle() override { ++settles; }
};

} // namespace qv::net

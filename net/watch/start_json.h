#pragma once
// The start record's JSON description: its writer and a validating reader
// of the outer object's members.

#include <map>
#include <string>
#include <string_view>

#include "net/watch/record.h"

namespace vfnet::watch {

struct StartMember {
  enum Kind { other, text_kind, number_kind, bool_kind } kind = other;
  std::string text; // a string's bytes, escapes beyond ASCII as '?'
  double value = 0; // a number, or 1 for true and 0 for false
};

// True when the whole value at the start of text is a valid JSON object
// (nesting at most 32 deep); members gets its outer members. What follows
// the object is not examined.
bool parse_start_object(std::string_view text, std::map<std::string, StartMember, std::less<>>& members);

} // namespace vfnet::watch

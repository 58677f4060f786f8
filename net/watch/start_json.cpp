// The start record's description: written without blanks, and read by a
// small JSON reader of its own (this layer sits below the program's JSON
// reader). The reader validates the whole text and keeps only the outer
// object's string and number members.
#include "net/watch/start_json.h"

#include <charconv>
#include <cstdio>

namespace vfnet::watch {

namespace {

// A cursor over the bytes from p to end, checking one piece of JSON per method. After a false
// return from a value, p and depth may stand anywhere, so the whole parse has to be dropped. value
// and nested call each other, with depth bounding the recursion.
struct Parser {
  const char* p;
  const char* end;
  int depth = 0;

  void space() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
      ++p;
  }
  // p moves only on a full match. What follows isn't looked at: for "truex" it is the caller,
  // expecting a comma or a close, that fails.
  bool word(const char* w) {
    const char* q = p;
    for (; *w; ++w, ++q)
      if (q == end || *q != *w)
        return false;
    p = q;
    return true;
  }
  static int hex(char c) {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  }
  // The caller must have seen the quote at p. A null out checks without storing. Bytes from 0x80
  // up are copied as they are, with no UTF-8 check.
  bool string(std::string* out) {
    ++p; // the opening quote
    while (p < end) {
      const unsigned char c = static_cast<unsigned char>(*p++);
      if (c == '"')
        return true;
      if (c < 0x20)
        return false;
      if (c != '\\') {
        if (out)
          out->push_back(char(c));
        continue;
      }
      if (p == end)
        return false;
      const char e = *p++;
      char v = 0;
      switch (e) {
      case '"': v = '"'; break;
      case '\\': v = '\\'; break;
      case '/': v = '/'; break;
      case 'b': v = '\b'; break;
      case 'f': v = '\f'; break;
      case 'n': v = '\n'; break;
      case 'r': v = '\r'; break;
      case 't': v = '\t'; break;
      case 'u': {
        if (end - p < 4)
          return false;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
          const int h = hex(p[i]);
          if (h < 0)
            return false;
          code = code << 4 | unsigned(h);
        }
        p += 4;
        v = code < 0x80 ? char(code) : '?';
        break;
      }
      default:
        return false;
      }
      if (out)
        out->push_back(v);
    }
    return false;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  bool number(double* out) {
    const char* s = p;
    if (p < end && *p == '-')
      ++p;
    if (p == end || !digit(*p))
      return false;
    // A leading zero ends the integer part: in 012 only the 0 is read, and the caller then fails
    // on the 1.
    if (*p == '0')
      ++p;
    else
      while (p < end && digit(*p))
        ++p;
    if (p < end && *p == '.') {
      ++p;
      if (p == end || !digit(*p))
        return false;
      while (p < end && digit(*p))
        ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < end && (*p == '+' || *p == '-'))
        ++p;
      if (p == end || !digit(*p))
        return false;
      while (p < end && digit(*p))
        ++p;
    }
    if (out) {
      double v = 0;
      // The grammar is already checked, so only the range can fail; from_chars then leaves v
      // alone, and 1e999 reads as 0.
      std::from_chars(s, p, v);
      *out = v;
    }
    return true;
  }
  // One value; when member is given and the value is a string, a number or a boolean,
  // it is stored there (a boolean as 1 or 0).
  bool value(StartMember* member) {
    space();
    if (p == end)
      return false;
    switch (*p) {
    case '"':
      if (member)
        member->kind = StartMember::text_kind;
      return string(member ? &member->text : nullptr);
    case '{':
    case '[':
      // The member's kind stays other for objects and arrays, as for null: their contents are
      // checked but not kept.
      return nested();
    case 't':
    case 'f':
      if (member) {
        member->kind = StartMember::bool_kind;
        member->value = *p == 't';
      }
      return word(*p == 't' ? "true" : "false");
    case 'n':
      return word("null");
    default:
      if (member)
        member->kind = StartMember::number_kind;
      return number(member ? &member->value : nullptr);
    }
  }
  bool nested() {
    // The outer object counts as 1, so 31 more levels fit inside it. A failure leaves depth
    // raised, which doesn't matter as the parse ends there.
    if (++depth > 32)
      return false;
    const char close = *p == '{' ? '}' : ']';
    const bool object = close == '}';
    ++p;
    space();
    if (p < end && *p == close) {
      ++p;
      --depth;
      return true;
    }
    for (;;) {
      space();
      if (object) {
        if (p == end || *p != '"' || !string(nullptr))
          return false;
        space();
        if (p == end || *p++ != ':')
          return false;
      }
      if (!value(nullptr))
        return false;
      space();
      if (p == end)
        return false;
      if (*p == ',') {
        // After a comma another item is required, so [1,] fails: value meets the bracket and
        // number refuses it.
        ++p;
        continue;
      }
      if (*p++ != close)
        return false;
      --depth;
      return true;
    }
  }
};

void quote(std::string& out, const std::string& text) {
  out.push_back('"');
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(char(c));
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
      out += buf;
    } else {
      out.push_back(char(c));
    }
  }
  out.push_back('"');
}

} // namespace

bool parse_start_object(std::string_view text, std::map<std::string, StartMember, std::less<>>& members) {
  // On a false return members may still hold what was read before the error, so only the result
  // tells whether they count.
  members.clear();
  Parser ps{text.data(), text.data() + text.size()};
  ps.space();
  if (ps.p == ps.end || *ps.p != '{')
    return false;
  ++ps.p;
  ps.depth = 1;
  ps.space();
  if (ps.p < ps.end && *ps.p == '}')
    return true;
  for (;;) {
    ps.space();
    std::string key;
    if (ps.p == ps.end || *ps.p != '"' || !ps.string(&key))
      return false;
    ps.space();
    if (ps.p == ps.end || *ps.p++ != ':')
      return false;
    StartMember m;
    if (!ps.value(&m))
      return false;
    members[key] = std::move(m); // a later duplicate wins
    ps.space();
    if (ps.p == ps.end)
      return false;
    const char c = *ps.p++;
    if (c == '}')
      return true;
    if (c != ',')
      return false;
  }
}

std::string start_text(const MatchInfo& info) {
  const std::string* texts[] = {&info.game, &info.terms, &info.content, &info.build,
                                &info.p1,   &info.p2,    &info.c1,      &info.c2};
  // Paired with texts by position, so the two lists have to be changed together.
  static const char* const keys[] = {"game", "terms", "content", "build", "p1", "p2", "c1", "c2"};
  std::string out = "{";
  for (size_t i = 0; i < 8; ++i) {
    if (i)
      out.push_back(',');
    quote(out, keys[i]);
    out.push_back(':');
    quote(out, *texts[i]);
  }
  // Written only when set, and as the number 1, so parse_start_object reports it as number_kind,
  // not bool_kind.
  if (info.snap)
    out += ",\"snap\":1";
  out.push_back('}');
  if (out.size() > max_start_text)
    out.resize(max_start_text);
  return out;
}

} // namespace vfnet::watch

// Digests, STUN message encoding and decoding, address attributes and the
// integrity rule, against published vectors.
#include "net/digest.h"
#include "net/stun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The high half of each byte comes first, as in the published digests: 0xA9 gives "a9".
std::string hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

template <size_t N> std::string hex(const std::array<uint8_t, N>& a) { return hex(a.data(), N); }

// Splits each 32-bit word into four bytes, highest first, which is network order: 0x00010058
// becomes 00 01 00 58. Samples can thus be given as words, and their size is a multiple of 4, as
// STUN requires.
std::vector<uint8_t> bytes(std::initializer_list<unsigned> list) {
  std::vector<uint8_t> v;
  for (unsigned x : list) {
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
  }
  return v;
}

TEST(Digest, Sha1Vectors) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // Padding boundaries.
      {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
      {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"},
      {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
      {std::string(119, 'x'), "4300320394f7ee239bcdce7d3b8bcee173a0cd5c"},
  };
  // SHA-1 adds one marker byte and an 8-byte length, then fills up to 64-byte blocks. So 55 bytes
  // just fit one block (55 + 9 = 64), 56 spill into a second, and 119 exactly fill two (119 + 9 =
  // 128).
  for (auto& c : cases)
    EXPECT_EQ(hex(vfnet::sha1(c.input.data(), c.input.size())), c.digest) << c.input.size();
}

TEST(Digest, HmacSha1Rfc2202) {
  struct Case {
    std::string key, data;
    const char* mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  // HMAC first hashes a key longer than the 64-byte block, which the two 80-byte keys exercise.
  // The last case also has data longer than a block.
  for (auto& c : cases)
    EXPECT_EQ(hex(vfnet::hmac_sha1(c.key.data(), c.key.size(), c.data.data(), c.data.size())), c.mac);
}

// MD5 is needed because a long-term STUN key is the MD5 of user, realm and password. Its padding
// has the same limit as SHA-1, hence the inputs of 55, 56 and 64 bytes.
TEST(Digest, Md5Rfc1321) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
  };
  for (auto& c : cases)
    EXPECT_EQ(hex(vfnet::md5(c.input.data(), c.input.size())), c.digest) << c.input;
}

TEST(Digest, Crc32) {
  EXPECT_EQ(vfnet::crc32("123456789", 9), 0xCBF43926u);
  // For empty input the all-ones start value and the final inversion cancel out, leaving 0.
  EXPECT_EQ(vfnet::crc32("", 0), 0u);
}

// RFC 5769 sample messages.
const std::vector<uint8_t> kSampleRequest = bytes({
    0x00010058, 0x2112a442, 0xb7e7a701, 0xbc34d686, 0xfa87dfae, 0x80220010, 0x5354554e,
    0x20746573, 0x7420636c, 0x69656e74, 0x00240004, 0x6e0001ff, 0x80290008, 0x932ff9b1,
    0x51263b36, 0x00060009, 0x6576746a, 0x3a683676, 0x59202020, 0x00080014, 0x9aeaa70c,
    0xbfd8cb56, 0x781ef2b5, 0xb2d3f249, 0xc1b571a2, 0x80280004, 0xe57a3bcf});
// The length field leaves out the 20-byte header: 0x3c is 60, for 80 bytes in all. The second word
// is the magic cookie and the next three are the transaction id.
const std::vector<uint8_t> kResponse4 = bytes({
    0x0101003c, 0x2112a442, 0xb7e7a701, 0xbc34d686, 0xfa87dfae, 0x8022000b, 0x74657374,
    0x20766563, 0x746f7220, 0x00200008, 0x0001a147, 0xe112a643, 0x00080014, 0x2b91f599,
    0xfd9e90c3, 0x8c7489f9, 0x2af9ba53, 0xf06be7d7, 0x80280004, 0xc07d4c96});
const std::vector<uint8_t> kResponse6 = bytes({
    0x01010048, 0x2112a442, 0xb7e7a701, 0xbc34d686, 0xfa87dfae, 0x8022000b, 0x74657374,
    0x20766563, 0x746f7220, 0x00200014, 0x0002a147, 0x0113a9fa, 0xa5d3f179, 0xbc25f4b5,
    0xbed2b9d9, 0x00080014, 0xa382954e, 0x4be67bf1, 0x1784c97c, 0x8292c275, 0xbfe3ed41,
    0x80280004, 0xc8fb0b4c});
// Unlike the other samples this one ends with MESSAGE-INTEGRITY and has no FINGERPRINT; the tests
// below rely on both facts.
const std::vector<uint8_t> kLongTermRequest = bytes({
    0x00010060, 0x2112a442, 0x78ad3433, 0xc6ad72c0, 0x29da412e, 0x00060012, 0xe3839ee3,
    0x8388e383, 0xaae38383, 0xe382afe3, 0x82b90000, 0x0015001c, 0x662f2f34, 0x39396b39,
    0x35346436, 0x4f4c3334, 0x6f4c3946, 0x53547679, 0x36347341, 0x0014000b, 0x6578616d,
    0x706c652e, 0x6f726700, 0x00080014, 0xf6702465, 0x6dd64a3e, 0x02b8e071, 0x2e85c9a2,
    0x8ca89666});

// A short-term key is simply the bytes of the password, with no digest as in the long-term form.
std::vector<uint8_t> text_key(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Stun, Rfc5769IntegrityAndFingerprint) {
  struct Case {
    const char* name;
    const std::vector<uint8_t>* message;
    std::vector<uint8_t> key;
  } cases[] = {
      {"request", &kSampleRequest, text_key("VOkJxbRl1RmTxUk/WvJxBt")},
      {"ipv4 response", &kResponse4, text_key("VOkJxbRl1RmTxUk/WvJxBt")},
      {"ipv6 response", &kResponse6, text_key("VOkJxbRl1RmTxUk/WvJxBt")},
      {"long-term", &kLongTermRequest,
       vfnet::stun_long_term_key("\xe3\x83\x9e\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x82\xb9",
                                 "example.org", "TheMatrIX")},
  };
  for (auto& c : cases) {
    const auto& b = *c.message;
    ASSERT_TRUE(vfnet::stun_shaped(b.data(), b.size())) << c.name;
    vfnet::StunMessage m;
    ASSERT_TRUE(vfnet::StunMessage::decode(b.data(), b.size(), m)) << c.name;
    EXPECT_TRUE(vfnet::stun_integrity_ok(b.data(), b.size(), m, c.key)) << c.name;
    EXPECT_TRUE(vfnet::stun_fingerprint_ok(b.data(), b.size(), m)) << c.name;
    // A single changed bit in the key has to break the MAC.
    std::vector<uint8_t> wrong = c.key;
    wrong[0] ^= 1;
    EXPECT_FALSE(vfnet::stun_integrity_ok(b.data(), b.size(), m, wrong)) << c.name;
    // The last byte belongs to the FINGERPRINT value in three samples, and to the MAC in the
    // long-term one. Flipping it leaves types and lengths alone, so the message still decodes.
    std::vector<uint8_t> flipped = b;
    flipped[flipped.size() - 1] ^= 1;
    bool has_fingerprint = m.attributes.back().type == vfnet::kFingerprint;
    vfnet::StunMessage fm;
    ASSERT_TRUE(vfnet::StunMessage::decode(flipped.data(), flipped.size(), fm));
    // A missing fingerprint counts as correct. The damaged long-term sample therefore still passes
    // this check, while the other three must fail it.
    EXPECT_EQ(vfnet::stun_fingerprint_ok(flipped.data(), flipped.size(), fm), !has_fingerprint)
        << c.name;
  }
}

TEST(Stun, Rfc5769Addresses) {
  vfnet::StunMessage m;
  vfnet::StunAddress a;
  // Port and address are stored XORed with the cookie 0x2112a442. The port a147 ^ 2112 is 8055, or
  // 32853, and the address e112a643 ^ 2112a442 is c0000201, or 192.0.2.1.
  ASSERT_TRUE(vfnet::StunMessage::decode(kResponse4.data(), kResponse4.size(), m));
  ASSERT_TRUE(m.address(vfnet::kXorMappedAddress, a));
  EXPECT_EQ(a.text(), "192.0.2.1:32853");
  // The same message object is decoded into again, so decode has to replace the old attributes;
  // leftovers would still yield the IPv4 address.
  ASSERT_TRUE(vfnet::StunMessage::decode(kResponse6.data(), kResponse6.size(), m));
  ASSERT_TRUE(m.address(vfnet::kXorMappedAddress, a));
  EXPECT_EQ(a.text(), "[2001:db8:1234:5678:11:2233:4455:6677]:32853");
  // The value is 11 bytes long and padded to 12 with a space, which must not show up in the text.
  EXPECT_EQ(m.text(0x8022), "test vector");
}

// Checks the encoder byte for byte, so the attributes must be added in the sample's order:
// username, nonce, realm. This sample suits because its padding bytes are zero; the request sample
// above pads with spaces.
TEST(Stun, EncodesTheLongTermSampleExactly) {
  vfnet::StunMessage m;
  m.type = vfnet::kBindingRequest;
  // Bytes 8 to 19 are the transaction id. The MAC covers it, so a random id would change the
  // result.
  std::copy(kLongTermRequest.begin() + 8, kLongTermRequest.begin() + 20, m.id.begin());
  m.add(vfnet::kUsername, std::string("\xe3\x83\x9e\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x82\xb9"));
  m.add(vfnet::kNonce, std::string("f//499k954d6OL34oL9FSTvy64sA"));
  m.add(vfnet::kRealm, std::string("example.org"));
  auto key = vfnet::stun_long_term_key(
      "\xe3\x83\x9e\xe3\x83\x88\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x82\xb9", "example.org",
      "TheMatrIX");
  EXPECT_EQ(m.encode(key), kLongTermRequest);
}

TEST(Stun, EncodeLayoutTable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> value;
    bool keyed, fingerprint;
    // The sum is a 20-byte header, then 4 bytes plus the value padded to a multiple of 4. Five
    // bytes pad to 8 and so take 12. MESSAGE-INTEGRITY adds 24 (4 + 20) and FINGERPRINT 8 (4 + 4).
    size_t size;
  } cases[] = {
      {"empty", {}, false, false, 20 + 4},
      {"one byte", {1}, false, false, 20 + 8},
      {"four bytes", {1, 2, 3, 4}, false, false, 20 + 8},
      {"five bytes", {1, 2, 3, 4, 5}, false, false, 20 + 12},
      {"keyed", {1, 2, 3}, true, false, 20 + 8 + 24},
      {"keyed and fingerprint", {1, 2, 3}, true, true, 20 + 8 + 24 + 8},
      {"fingerprint only", {1}, false, true, 20 + 8 + 8},
  };
  std::vector<uint8_t> key = text_key("k");
  for (auto& c : cases) {
    vfnet::StunMessage m;
    m.type = vfnet::kAllocateRequest;
    m.id = vfnet::random_id();
    m.add(vfnet::kData, c.value);
    auto b = m.encode(c.keyed ? key : std::vector<uint8_t>{}, c.fingerprint);
    ASSERT_EQ(b.size(), c.size) << c.name;
    // The length field counts only what follows the header: the keyed message of 52 bytes says 32.
    EXPECT_EQ(size_t(b[2] << 8 | b[3]), b.size() - 20) << c.name;
    EXPECT_TRUE(vfnet::stun_shaped(b.data(), b.size())) << c.name;
    vfnet::StunMessage d;
    ASSERT_TRUE(vfnet::StunMessage::decode(b.data(), b.size(), d)) << c.name;
    EXPECT_EQ(d.type, m.type);
    EXPECT_EQ(d.id, m.id);
    // The decoded value has its true length, without padding: one byte comes back as one, not
    // four. The data attribute is first because the MAC and fingerprint are appended after it.
    EXPECT_EQ(d.attributes[0].value, c.value) << c.name;
    // An unsigned message must fail the integrity check, whereas a missing fingerprint passes its
    // own. A caller can thus insist on a signature without also looking for the attribute.
    if (c.keyed)
      EXPECT_TRUE(vfnet::stun_integrity_ok(b.data(), b.size(), d, key)) << c.name;
    else
      EXPECT_FALSE(vfnet::stun_integrity_ok(b.data(), b.size(), d, key)) << c.name;
    EXPECT_TRUE(vfnet::stun_fingerprint_ok(b.data(), b.size(), d)) << c.name;
  }
}

TEST(Stun, ShapeAndDecodeRejections) {
  vfnet::StunMessage m;
  m.type = vfnet::kBindingSuccess;
  m.add(vfnet::kData, std::vector<uint8_t>{9, 9, 9, 9});
  auto good = m.encode();
  // Each case overwrites one byte of a good 28-byte message, whose length field says 8. A first
  // byte of 64 sets one of the two top bits that must be zero. A length of 12 would need 32 bytes.
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
    bool shaped, decodes;
  } cases[] = {
      {"unchanged", 0, good[0], true, true},
      {"first byte 64", 0, 64, false, false},
      {"cookie", 4, 0x22, false, false},
      {"length not a multiple of 4", 3, 7, false, false},
      {"length past the end", 3, 12, false, false},
      {"attribute past the end", 23, 5, true, false},
  };
  for (auto& c : cases) {
    auto b = good;
    b[c.at] = c.value;
    EXPECT_EQ(vfnet::stun_shaped(b.data(), b.size()), c.shaped) << c.name;
    vfnet::StunMessage d;
    EXPECT_EQ(vfnet::StunMessage::decode(b.data(), b.size(), d), c.decodes) << c.name;
  }
  // 19 bytes cannot hold the 20-byte header.
  EXPECT_FALSE(vfnet::stun_shaped(good.data(), 19));
}

TEST(Stun, AddressAttributes) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"127.0.0.1:3478", true}, {"[::1]:7000", true}, {"[2001:db8::5]:1", true},
      {"1.2.3.4:0", false},     {"1.2.3.4:65536", false}, {"host.example:80", false},
      {"1.2.3.4", false},       {"::1:7000", false},
  };
  // Text must be a numeric address with a port from 1 to 65535. IPv6 needs brackets, because in
  // "::1:7000" the port cannot be told from the last group.
  for (auto& c : cases) {
    vfnet::StunAddress a;
    ASSERT_EQ(vfnet::StunAddress::from_text(c.text, a), c.ok) << c.text;
    if (!c.ok)
      continue;
    for (uint16_t attr : {vfnet::kXorPeerAddress, vfnet::kMappedAddress}) {
      vfnet::StunMessage m;
      m.id = vfnet::random_id();
      // This writes the XORed form, so the plain attribute is made from it by changing the type
      // and undoing the XOR. Both readers are then tested with the same address.
      m.add_peer(a);
      m.attributes[0].type = attr;
      if (attr == vfnet::kMappedAddress) { // plain form: undo the XOR by hand
        auto& v = m.attributes[0].value;
        v[2] ^= 0x21, v[3] ^= 0x12;
        uint8_t mask[16] = {0x21, 0x12, 0xA4, 0x42};
        // The mask is the cookie followed by the 12-byte transaction id. IPv4 uses only its first
        // four bytes, IPv6 all 16; the value's size of 8 or 20 sets where the loop ends.
        std::copy(m.id.begin(), m.id.end(), mask + 4);
        for (size_t i = 4; i < v.size(); ++i)
          v[i] ^= mask[i - 4];
      }
      auto b = m.encode();
      vfnet::StunMessage d;
      ASSERT_TRUE(vfnet::StunMessage::decode(b.data(), b.size(), d));
      vfnet::StunAddress back;
      ASSERT_TRUE(d.address(attr, back)) << c.text;
      EXPECT_EQ(back.ipv6, a.ipv6);
      EXPECT_EQ(back.port, a.port);
      EXPECT_EQ(back.address, a.address) << c.text;
    }
  }
  // Short values count as absent; IPv6 needs 20 bytes.
  vfnet::StunMessage m;
  // Family 1 is IPv4, which needs 8 bytes: four for family and port, four for the address. Here
  // there are seven.
  m.add(vfnet::kXorMappedAddress, std::vector<uint8_t>{0, 1, 0, 0, 1, 2, 3});
  vfnet::StunAddress a;
  EXPECT_FALSE(m.address(vfnet::kXorMappedAddress, a));
  // Twelve bytes would be enough for IPv4, but family 2 makes this IPv6, so the length has to be
  // judged by the family.
  m.attributes[0].value = std::vector<uint8_t>(12, 0);
  m.attributes[0].value[1] = 2;
  EXPECT_FALSE(m.address(vfnet::kXorMappedAddress, a));
}

// All eight groups are written, without leading zeros and without "::", although from_text accepts
// the short form. Texts from the two forms can therefore differ for one address.
TEST(Stun, IPv6TextIsUnshortened) {
  vfnet::StunAddress a;
  a.ipv6 = true;
  a.address[15] = 1;
  a.port = 9;
  EXPECT_EQ(a.text(), "[0:0:0:0:0:0:0:1]:9");
}

TEST(Stun, ErrorCodeAndLifetime) {
  vfnet::StunMessage m;
  EXPECT_EQ(m.error_code(), 0);
  // The code is the class times 100 plus the number. Only the low three bits of the third byte are
  // the class: 0x0C & 7 is 4, so 4 * 100 + 38 gives 438.
  m.add(vfnet::kErrorCode, std::vector<uint8_t>{0, 0, 0x0C, 38}); // class bits only 3
  EXPECT_EQ(m.error_code(), 438);
  uint32_t s = 0;
  EXPECT_FALSE(m.lifetime(s));
  // The search must go on past this malformed attribute to the next one of the same type, or the
  // 600 below would not be found.
  m.add(vfnet::kLifetime, std::vector<uint8_t>{0, 0, 1}); // not four bytes: skipped
  m.add_u32(vfnet::kLifetime, 600);
  ASSERT_TRUE(m.lifetime(s));
  EXPECT_EQ(s, 600u);
}

TEST(Stun, RandomIdsDiffer) {
  std::set<vfnet::StunId> seen;
  for (int i = 0; i < 1000; ++i)
    seen.insert(vfnet::random_id());
  // The set drops duplicates, so one repeat would make it smaller. With 96 random bits a chance
  // repeat among 1000 ids is practically impossible.
  EXPECT_EQ(seen.size(), 1000u);
}

} // namespace

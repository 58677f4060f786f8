#pragma once
// The WebSocket's opening: the address split, the key, the upgrade request
// written by hand and the checks on the server's answer.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace vfnet::http {

struct SocketAddress {
    bool secure = false;
    std::string host;  // with its port, as written
    std::string path;  // query included; "/" when none
};
// False without "://".
bool split_address(const std::string& url, SocketAddress& out);

// Keys and masks must not be guessable (RFC 6455 10.3): the generator is
// seeded from the system's random device, never from the clock.
std::mt19937 make_mask_generator();

std::string base64(const unsigned char* data, std::size_t n);
// 16 random bytes in Base64.
std::string make_key(std::mt19937& rng);
// What the server must answer in Sec-WebSocket-Accept for the key.
std::string accept_for(std::string_view key);

std::string upgrade_request(const SocketAddress& a, const std::string& key);

// The status of an answer header: the number after "HTTP/1.1 ", else 0.
int answer_status(std::string_view header);
// True when the header has Sec-WebSocket-Accept with the value for the key.
bool accepts_key(std::string_view header, std::string_view key);

}  // namespace vfnet::http

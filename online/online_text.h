#pragma once
// The small text rules the whole online service shares: room and watch
// codes, player names, country codes, tokens, and addresses hidden for the
// log. Pure functions, any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Room and watch codes are six of these (no I, L, O, 0 or 1).
inline constexpr std::string_view room_code_letters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
// A player name is at most ten of these, no blank at either end.
inline constexpr std::string_view name_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-!?";

// Upper-cased, room-code letters only, the first six.
std::string normalise_code(std::string_view text);
bool is_room_code(std::string_view text);
// Upper-cased, name letters only, the first ten, then blanks trimmed.
std::string normalise_player_name(std::string_view text);
// ABCDEF as ABC-DEF; empty unless exactly six bytes.
std::string code_text(std::string_view code);
// The text when it is two letters A to Z; otherwise empty.
std::string country_code(std::string_view text);
// 1 to 64 hexadecimal digits, exactly `length` of them unless it is 0.
bool is_token(std::string_view text, std::size_t length);
std::string hex_id(std::uint64_t value);

// IPv4 addresses lose their last group, bracketed IPv6 addresses all but
// their first two groups, wherever they stand in the text.
std::string redact_addresses(std::string_view text);
// One address text for the log: "none" when empty.
std::string hide_address(std::string_view address);
// Each address through hide_address, joined with ", "; "none" for nothing.
std::string join_comma(const std::vector<std::string>& addresses);

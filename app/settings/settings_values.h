#pragma once
// The key map that settings.ini is read into, and the typed reads from it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

using SettingsMap = std::map<std::string, std::string, std::less<>>;

// The text without leading and trailing spaces and tabs.
std::string trim_value(std::string_view text);

// The decimal number at the start of a text as atoi reads it (leading blanks,
// an optional sign, digits; no digits gives 0), saturated instead of
// overflowing.
std::int64_t settings_number(std::string_view text);

// Reads up to max decimal numbers separated by blanks, as "%d %d ..." would;
// returns how many were read.
int settings_numbers(std::string_view text, std::int64_t* out, int max);

// Each leaves the field as it is when the key is absent.
void settings_string(const SettingsMap& map, std::string_view key, std::string& field);
void settings_bool(const SettingsMap& map, std::string_view key, bool& field);
void settings_int(const SettingsMap& map, std::string_view key, std::int32_t& field,
                  std::int32_t min, std::int32_t max);

// A text value as it may be written: cut at its first line break (or NUL), so
// that a value can never start another line of the file.
std::string_view one_line(std::string_view text);

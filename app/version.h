#pragma once
// This build's version and identity.
#include <string>
#include <string_view>

// The version this build calls itself.
std::string_view build_version();

// Version, build date and source revision joined by single spaces; written
// beside remembered GPU failures so that a later build knows they are not its own.
const std::string& build_identity();

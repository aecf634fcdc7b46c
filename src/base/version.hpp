#pragma once
// Semantic versions: parsing and precedence.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::string build;                     // after "+"; ignored by precedence

  std::string to_string() const;
};

// Strict "MAJOR.MINOR.PATCH[-pre][+build]"; nullopt for anything else.
std::optional<Version> parse_version(std::string_view text);

// Precedence: numbers, then a pre-release sorts before its release; build ignored.
std::strong_ordering compare(const Version& a, const Version& b);
inline bool operator<(const Version& a, const Version& b) { return compare(a, b) < 0; }
inline bool operator>(const Version& a, const Version& b) { return compare(a, b) > 0; }

}  // namespace morvel

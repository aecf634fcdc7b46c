#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build) and
// their precedence, which decides whether an offered update is newer.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::updater {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;  // dot-separated identifiers
  std::string build;                    // ignored by precedence
};

std::optional<SemVer> parseSemVer(std::string_view text);

// Precedence only: build metadata does not take part.
std::strong_ordering compareSemVer(const SemVer& a, const SemVer& b);

}  // namespace morvel::updater

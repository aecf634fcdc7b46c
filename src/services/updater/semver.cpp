/*
 * Parses semantic versions and orders them by precedence. parseSemVer cuts off the build part,
 * then the pre-release, and expects three numbers to remain. compareSemVer relies on rules the
 * parser enforces, above all that numeric identifiers have no leading zeros.
 */
#include "semver.hpp"

#include <algorithm>
#include <charconv>

namespace morvel::updater {
namespace {

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::optional<std::uint64_t> parseNumber(std::string_view s) {
  if (!isDigits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Digits alone can still exceed 64 bits; from_chars reports that through ec and the version is
  // refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// Empty pieces are kept, so "1..2" gives three parts and the callers' checks refuse the middle
// one.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

}  // namespace

std::optional<SemVer> parseSemVer(std::string_view text) {
  SemVer v;
  // The build part goes first because it may contain a hyphen: in "1.0.0+a-b" no pre-release must
  // be seen.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = text.substr(plus + 1);
    for (auto id : split(build, '.'))
      if (!isIdentifier(id)) return std::nullopt;
    v.build = std::string(build);
    text = text.substr(0, plus);
  }
  // Only the first hyphen separates, so "1.0.0-rc-1" has the single identifier "rc-1".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (!isIdentifier(id)) return std::nullopt;
      if (isDigits(id) && id.size() > 1 && id.front() == '0') return std::nullopt;
      v.preRelease.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = parseNumber(core[0]), minor = parseNumber(core[1]), patch = parseNumber(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::strong_ordering compareSemVer(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.preRelease.empty() || b.preRelease.empty())
    return a.preRelease.empty() <=> b.preRelease.empty();
  auto n = std::min(a.preRelease.size(), b.preRelease.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& x = a.preRelease[i];
    const auto& y = b.preRelease[i];
    bool xNum = isDigits(x), yNum = isDigits(y);
    if (xNum && yNum) {
      // Comparing as text avoids overflow for long numbers: "9" is shorter than "10", so it ranks
      // lower.
      if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros, so length orders
      if (auto c = x.compare(y) <=> 0; c != 0) return c;
    } else if (xNum != yNum) {
      // A numeric identifier ranks below one with letters or hyphens: 1.0.0-1 comes before
      // 1.0.0-alpha.
      return xNum ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x.compare(y) <=> 0; c != 0) {
      return c;
    }
  }
  // With all shared identifiers equal, the longer list ranks higher: alpha comes before alpha.1.
  return a.preRelease.size() <=> b.preRelease.size();
}

}  // namespace morvel::updater

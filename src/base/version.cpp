/*
 * Parses strict semantic version text, orders versions by precedence and writes them back as text.
 * parse_version cuts from the right, build first, then pre-release, and what remains must be three
 * numbers. Identifiers are stored as text, so compare runs numeric on them again to choose between
 * number and text order.
 */
#include "base/version.hpp"

#include <algorithm>
#include <charconv>

namespace morvel {
namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Refuses leading zeros and values beyond 64 bits: "0" and "10" pass, "01" does not.
std::optional<std::uint64_t> numeric(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool valid_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Empty parts are kept, so "1..2" gives "1", "" and "2", and an empty text gives one empty part;
// the callers' checks then refuse them. The parts are views into s and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version v;
  // The build goes first because it may itself contain "-": in "1.0.0+a-b" there is no
  // pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = text.substr(plus + 1);
    for (auto id : split(build, '.'))
      if (!valid_identifier(id)) return std::nullopt;
    v.build = std::string(build);
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      // An identifier made only of digits must also pass numeric, so "rc.01" is refused while "0a"
      // is accepted as text.
      if (!valid_identifier(id) || (is_digits(id) && !numeric(id))) return std::nullopt;
      v.pre_release.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = numeric(core[0]), minor = numeric(core[1]), patch = numeric(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // True sorts after false, so the version without a pre-release is the greater; two without one
  // are equal.
  if (a.pre_release.empty() || b.pre_release.empty()) return a.pre_release.empty() <=> b.pre_release.empty();
  for (std::size_t i = 0; i < std::min(a.pre_release.size(), b.pre_release.size()); ++i) {
    const auto &x = a.pre_release[i], &y = b.pre_release[i];
    // Two numbers compare by value, so "9" sorts before "10"; a number sorts before text, and two
    // texts compare byte by byte.
    auto nx = numeric(x), ny = numeric(y);
    std::strong_ordering c = std::strong_ordering::equal;
    if (nx && ny)
      c = *nx <=> *ny;
    else if (nx || ny)
      c = nx ? std::strong_ordering::less : std::strong_ordering::greater;
    else
      c = x.compare(y) <=> 0;
    if (c != 0) return c;
  }
  // With all shared identifiers equal the longer list wins: 1.0.0-rc sorts before 1.0.0-rc.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

std::string Version::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < pre_release.size(); ++i) s += (i ? "." : "-") + pre_release[i];
  if (!build.empty()) s += "+" + build;
  return s;
}

}  // namespace morvel

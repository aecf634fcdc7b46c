// Base64 across the bridge and semantic versions.
#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "base/version.hpp"

namespace morvel {
namespace {

TEST(Base64, RoundTripsEveryLengthAndRejectsBadText) {
  std::string bytes;
  // Lengths 0 to 299 meet each remainder modulo 3, and so each kind of padding. As 37 is odd, i *
  // 37 takes all 256 byte values within 256 steps.
  for (int i = 0; i < 300; ++i) {
    auto text = base64_encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(base64_decode(text), bytes);
    bytes += static_cast<char>(i * 37);
  }
  EXPECT_EQ(base64_encode("Morvel"), "TW9ydmVs");
  EXPECT_EQ(base64_encode("Mo"), "TW8=");
  // Padding only at the end, nothing outside the standard alphabet, no spaces or line breaks.
  for (const char* bad : {"TW8", "TW=8", "T===", "TW8*", "====", "TQ=a", "TW 8", "TW8\n", "TW-8", "TW_8", "TW8=TW8="})
    EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(Version, ParsesStrictSemanticVersionsAndOrdersThem) {
  auto v = parse_version("0.2.0");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->to_string(), "0.2.0");
  for (const char* bad : {"", "0.2", "0.2.0.1", "01.2.0", "0.2.x", "0.2.0-", "0.2.0-01", "v0.2.0", "0.2.0+"})
    EXPECT_FALSE(parse_version(bad)) << bad;
  // Each neighbour pair must be strictly ascending. Numeric parts compare as numbers, so beta.2
  // comes before beta.11 and 0.2.1 before 0.10.0; a prerelease comes before its release.
  const char* ordered[] = {
      "0.2.0-alpha", "0.2.0-alpha.1", "0.2.0-alpha.beta", "0.2.0-beta.2", "0.2.0-beta.11", "0.2.0-rc.1",
      "0.2.0",       "0.2.1",         "0.10.0",           "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i)
    EXPECT_LT(*parse_version(ordered[i]), *parse_version(ordered[i + 1])) << ordered[i];
  // Build metadata is accepted but carries no weight in the order.
  EXPECT_EQ(compare(*parse_version("1.0.0+a"), *parse_version("1.0.0+b")), std::strong_ordering::equal);
}

}  // namespace
}  // namespace morvel

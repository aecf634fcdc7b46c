// Which addresses the HTTP service lets the page reach, first hop and redirects.
#include <gtest/gtest.h>

#include "services/http/url_scope.hpp"

using namespace morvel::http;

TEST(HttpScope, FirstAddress) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://example.com/recipes/soup", true},
      {"http://127.0.0.1:8080/x?y=1#top", true},
      {"HTTPS://Example.COM/Page", true},
      {"ftp://x", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"ws://example.com/socket", false},
      {"morvel://import?url=x", false},
      {"example.com/no-scheme", false},
      {"http://", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(in_scope_url(c.url).has_value(), c.allowed) << c.url;
  EXPECT_EQ(scope_refusal("ftp://x"), "url not allowed on the configured scope: ftp://x");
  // The refusal quotes the address, which the page chooses, so its length is bounded: an address
  // of over 1 MiB still gives a message under 300 characters.
  EXPECT_LT(scope_refusal("ftp://" + std::string(1 << 20, 'x')).size(), 300u);
}

// Resolving and judging are separate steps: an ftp target resolves normally and is refused only by
// in_scope_url. A relative "s?t=1" replaces the last segment of /p/q and gives /p/s?t=1, and
// "//b.test/z" takes over only the scheme. Going from https to http is allowed.
TEST(HttpScope, RedirectHops) {
  struct Case {
    const char* from;
    const char* location;
    const char* target;  // resolved address
    bool allowed;
  } cases[] = {
      {"http://a.test/p/q", "/r", "http://a.test/r", true},
      {"http://a.test/p/q", "s?t=1", "http://a.test/p/s?t=1", true},
      {"https://a.test/p", "//b.test/z", "https://b.test/z", true},
      {"https://a.test/p", "http://c.test/", "http://c.test/", true},
      {"http://a.test/p", "ftp://x/file", "ftp://x/file", false},
      {"https://a.test/p", "file:///etc/passwd", "file:///etc/passwd", false},
  };
  for (const auto& c : cases) {
    auto target = resolve_location(c.from, c.location);
    // Stops before the dereference below if the address could not be resolved.
    ASSERT_TRUE(target) << c.location;
    EXPECT_EQ(*target, c.target);
    EXPECT_EQ(in_scope_url(*target).has_value(), c.allowed) << *target;
  }
}

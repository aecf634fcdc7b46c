#pragma once
// Which addresses the page may reach through the HTTP service: http and https
// only, checked on the first address and again on every redirect hop.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::http {

// True when the address holds a NUL character, raw or as "%00": the C-string
// parsers below would cut it there and send a different address.
bool holds_nul(std::string_view url);

// The address as the transfer will use it (scheme and host lower-cased), or
// nothing when it is not an absolute http or https address.
std::optional<std::string> in_scope_url(std::string_view url);

// The refusal the page sees for an address outside the scope.
std::string scope_refusal(std::string_view url);

// The absolute address a redirect's Location header points to, resolved
// against the address that answered; nothing when it cannot be resolved.
std::optional<std::string> resolve_location(std::string_view base, std::string_view location);

}  // namespace morvel::http

namespace morvel::http {

// The grant's address patterns: "**" stands for any remainder, "*" for any
// run of characters without "/". An address passes when it is http or https,
// matches an allow entry and no deny entry.
struct UrlPatterns {
  std::vector<std::string> allow{"http://**", "https://**"};
  std::vector<std::string> deny;
  bool permits(std::string_view url) const;
};

bool glob_matches(std::string_view pattern, std::string_view text);

// True when both addresses share scheme, host and port.
bool same_origin(std::string_view a, std::string_view b);

}  // namespace morvel::http

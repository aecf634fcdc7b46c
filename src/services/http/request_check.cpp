/*
 * Checks a request's method and headers byte by byte and reports the first part that breaks the
 * rules, method first, then headers in order.
 */
#include "services/http/request_check.hpp"

#include <string_view>

#include "base/outcome.hpp"

namespace morvel::http {
namespace {

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 folds upper case onto lower: 'A' is 0x41 and becomes 0x61. No byte other than
  // a letter lands in the range.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!is_token_char(c)) return false;
  return true;
}

// An empty value passes, unlike an empty token.
bool is_field_value(std::string_view s) {
  for (unsigned char c : s)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

}  // namespace

std::optional<std::string> request_problem(const RequestSpec& spec) {
  if (!is_token(spec.method)) return "invalid method: " + quoted_input(spec.method);
  for (const auto& [name, value] : spec.headers) {
    if (!is_token(name)) return "invalid header name: " + quoted_input(name);
    if (!is_field_value(value)) return "invalid value for header " + quoted_input(name);
  }
  return std::nullopt;
}

}  // namespace morvel::http

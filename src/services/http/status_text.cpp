/*
 * Looks up the standard reason phrase for a status code in a fixed table, and gives empty text for
 * a code the table does not hold.
 */
#include "services/http/status_text.hpp"

#include <map>

namespace morvel::http {

// The table is static, so it is built on the first call only, even if several threads arrive
// together, and is just read afterwards. Each caller gets its own string.
std::string canonical_reason(long status) {
  // Laid out by hand, a few a line.
  // clang-format off
  static const std::map<long, const char*> reasons = {
      {100, "Continue"}, {101, "Switching Protocols"}, {103, "Early Hints"},
      {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
      {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"},
      {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
      {304, "Not Modified"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
      {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"},
      {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {408, "Request Timeout"},
      {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"}, {412, "Precondition Failed"},
      {413, "Payload Too Large"}, {414, "URI Too Long"}, {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"}, {418, "I'm a teapot"}, {422, "Unprocessable Entity"},
      {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
      {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
      {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
  };
  // clang-format on
  auto it = reasons.find(status);
  // find leaves the table unchanged on a miss. 404 gives "Not Found", while 299 has no entry and
  // gives an empty string, so a caller must cope with having no phrase.
  return it == reasons.end() ? std::string() : it->second;
}

}  // namespace morvel::http

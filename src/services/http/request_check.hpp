#pragma once
// Refuses request parts that would change what is sent on the wire: a method
// or header name that is not an HTTP token, a header value with a line break.

#include <optional>
#include <string>

#include "services/http/types.hpp"

namespace morvel::http {

// The refusal text for the first bad part, or nothing when all are sound.
std::optional<std::string> request_problem(const RequestSpec& spec);

}  // namespace morvel::http

#pragma once
// The usual reason phrase of a status code, for responses that carry none
// (HTTP/2 and later send only the number).

#include <string>

namespace morvel::http {

std::string canonical_reason(long status);

}  // namespace morvel::http

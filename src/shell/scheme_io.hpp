#pragma once
// Requests on the page scheme as WebKit hands them over, and their answers.
#include <string>

#include <webkit2/webkit2.h>

#include "shell_api/service.hpp"

namespace morvel::shell {

// Method, headers (names lower-cased) and body of the request, with the given path
// and query.
SchemeRequest read_scheme_request(WebKitURISchemeRequest* request, std::string path, std::string query);

// Answers with the response's status, headers and body; Cache-Control is no-store
// unless the response sets it.
void finish_request(WebKitURISchemeRequest* request, SchemeResponse response);

void fail_request(WebKitURISchemeRequest* request, const char* message);

}  // namespace morvel::shell

#pragma once
// Reading the HTTP commands' payloads and writing their answers.

#include <nlohmann/json.hpp>

#include "base/outcome.hpp"
#include "services/http/client.hpp"
#include "services/http/types.hpp"
#include "services/http/url_scope.hpp"

namespace morvel::http {

// {clientConfig: {method, url, headers: [[name, value]...], data}}; `data` is
// null, base64 text (how the bridge carries bytes) or a list of byte values.
Outcome<RequestSpec> request_from_payload(const nlohmann::json& payload);

// The id in {rid}.
Outcome<ResourceId> rid_from_payload(const nlohmann::json& payload);

// The grant's {url} entries as address patterns.
UrlPatterns patterns_from_scope(const std::vector<nlohmann::json>& allow, const std::vector<nlohmann::json>& deny);

// {status, statusText, url, headers, rid}
nlohmann::json head_to_json(const SentResponse& sent);

// The piece followed by one flag byte, 1 at the end of the body, as base64.
std::string chunk_to_base64(const BodyChunk& chunk);

}  // namespace morvel::http

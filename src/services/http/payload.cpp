/*
 * Translates between the JSON of the HTTP commands and the types the client works with. On the way
 * in, each shape and range is checked before a value is converted, and the first mismatch comes
 * back as a Failure whose text goes to the page. On the way out, heads become JSON objects and
 * body pieces become base64 text.
 */
#include "services/http/payload.hpp"

#include "base/base64.hpp"

namespace morvel::http {

using nlohmann::json;

namespace {

// Null counts as no headers. Pairs keep their order and repeated names stay separate; one
// malformed entry refuses the whole list.
Outcome<Headers> headers_from(const json& value) {
  Headers headers;
  if (value.is_null()) return headers;
  if (!value.is_array()) return Failure{"invalid request: headers must be a list of name and value pairs"};
  for (const auto& entry : value) {
    if (entry.is_array() && entry.size() == 2 && entry[0].is_string() && entry[1].is_string())
      headers.emplace_back(entry[0].get<std::string>(), entry[1].get<std::string>());
    else
      return Failure{"invalid request: headers must be a list of name and value pairs"};
  }
  return headers;
}

Outcome<std::optional<Bytes>> body_from(const json& value) {
  // A success that holds no body, which differs from an empty list below: that gives a body of
  // zero bytes.
  if (value.is_null()) return std::optional<Bytes>{};
  if (value.is_string()) {
    auto decoded = base64_decode(value.get_ref<const std::string&>());
    if (!decoded) return Failure{"invalid request: data text must be base64"};
    return std::optional<Bytes>(Bytes(decoded->begin(), decoded->end()));
  }
  if (value.is_array()) {
    Bytes bytes;
    bytes.reserve(value.size());
    for (const auto& b : value) {
      // The range is tested before the narrowing cast, which would otherwise turn 256 into 0.
      if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
        return Failure{"invalid request: data must hold bytes"};
      bytes.push_back(static_cast<std::uint8_t>(b.get<unsigned>()));
    }
    return std::optional<Bytes>(std::move(bytes));
  }
  return Failure{"invalid request: data must be bytes, text or null"};
}

}  // namespace

Outcome<RequestSpec> request_from_payload(const json& payload) {
  // The order matters: operator[] on a const object requires the key to exist, so contains has to
  // come first.
  if (!payload.is_object() || !payload.contains("clientConfig") || !payload["clientConfig"].is_object())
    return Failure{"invalid request: clientConfig is missing"};
  const json& config = payload["clientConfig"];
  RequestSpec spec;
  if (!config.contains("url") || !config["url"].is_string()) return Failure{"invalid request: url is missing"};
  spec.url = config["url"].get<std::string>();
  // A missing or null method leaves the GET that RequestSpec starts with.
  if (config.contains("method") && !config["method"].is_null()) {
    if (!config["method"].is_string()) return Failure{"invalid request: method must be text"};
    spec.method = config["method"].get<std::string>();
    // "post" becomes "POST". The cast to unsigned char is needed because toupper is undefined for
    // negative char values.
    for (auto& c : spec.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // An absent key is read as null, so leaving out headers or data means the same as sending null.
  auto headers = headers_from(config.value("headers", json()));
  if (!headers.ok()) return Failure{headers.error()};
  spec.headers = std::move(headers).value();
  auto body = body_from(config.value("data", json()));
  if (!body.ok()) return Failure{body.error()};
  spec.body = std::move(body).value();
  return spec;
}

Outcome<ResourceId> rid_from_payload(const json& payload) {
  if (payload.is_object() && payload.contains("rid") && payload["rid"].is_number_integer()) {
    auto rid = payload["rid"].get<std::int64_t>();
    // Checked at 64 bits before narrowing; 4294967296 would otherwise wrap to id 0.
    if (rid >= 0 && rid <= UINT32_MAX) return static_cast<ResourceId>(rid);
  }
  return Failure{"invalid request: rid is missing"};
}

UrlPatterns patterns_from_scope(const std::vector<json>& allow, const std::vector<json>& deny) {
  UrlPatterns patterns{{}, {}};
  auto add = [](std::vector<std::string>& into, const std::vector<json>& entries) {
    // Entries without a text url are skipped, not reported, in both lists.
    for (const auto& e : entries)
      if (e.is_object() && e.contains("url") && e["url"].is_string()) into.push_back(e["url"].get<std::string>());
  };
  add(patterns.allow, allow);
  add(patterns.deny, deny);
  return patterns;
}

json head_to_json(const SentResponse& sent) {
  json headers = json::array();
  // A list of pairs, not an object, so that repeated names such as Set-Cookie all survive.
  for (const auto& [name, value] : sent.head.headers) headers.push_back(json::array({name, value}));
  return {{"status", sent.head.status},
          {"statusText", sent.head.status_text},
          {"url", sent.head.url},
          {"headers", std::move(headers)},
          {"rid", sent.body}};
}

std::string chunk_to_base64(const BodyChunk& chunk) {
  std::string raw(chunk.bytes.begin(), chunk.bytes.end());
  // The flag is always the last byte: the byte 41 hex with more to come is encoded from 41 00, and
  // an empty final piece from the single byte 01.
  raw.push_back(chunk.end ? '\1' : '\0');
  return base64_encode(raw);
}

}  // namespace morvel::http

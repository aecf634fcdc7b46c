/*
 * Turns manifest JSON into a Manifest and decides whether it offers this platform something newer.
 * parse_manifest checks the shape of each platform entry, so one entry without a url fails the
 * whole manifest. offered_update parses the signature text of the requested platform alone, so a
 * malformed one elsewhere does no harm.
 */
#include "services/updater/manifest.hpp"

namespace morvel::updater {
namespace {

Failure malformed(const std::string& why) { return Failure{"the update manifest is malformed: " + why}; }

// An absent key and a null both give nothing without complaint. A value of another type also gives
// nothing but fills problem, which is otherwise left alone, so one string can collect the result
// of several calls.
std::optional<std::string> optional_text(const nlohmann::json& object, const char* key, std::string& problem) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    problem = std::string("\"") + key + "\" is not a text";
  else
    return it->get<std::string>();
  return std::nullopt;
}

}  // namespace

Outcome<Manifest> parse_manifest(std::string_view json_text) {
  // The false argument turns parse exceptions off; bad input comes back as a discarded value
  // instead.
  nlohmann::json raw = nlohmann::json::parse(json_text, nullptr, false);
  if (raw.is_discarded()) return malformed("not JSON");
  if (!raw.is_object()) return malformed("not a JSON object");

  Manifest m;
  auto version = raw.find("version");
  if (version == raw.end() || !version->is_string()) return malformed("\"version\" is missing or not a text");
  m.version = version->get<std::string>();
  auto semver = parse_version(m.version);
  if (!semver) return malformed("\"" + m.version + "\" is not a semantic version");
  m.semver = *semver;

  std::string problem;
  m.notes = optional_text(raw, "notes", problem);
  m.date = optional_text(raw, "date", problem);
  if (!problem.empty()) return malformed(problem);

  auto platforms = raw.find("platforms");
  if (platforms == raw.end() || !platforms->is_object()) return malformed("\"platforms\" is missing or not an object");
  for (auto& [name, entry] : platforms->items()) {
    if (!entry.is_object()) return malformed("platform \"" + name + "\" is not an object");
    auto url = entry.find("url");
    auto signature = entry.find("signature");
    if (url == entry.end() || !url->is_string() || url->get<std::string>().empty())
      return malformed("platform \"" + name + "\" has no \"url\"");
    if (signature == entry.end() || !signature->is_string() || signature->get<std::string>().empty())
      return malformed("platform \"" + name + "\" has no \"signature\"");
    m.platforms.emplace(name, PlatformPackage{url->get<std::string>(), signature->get<std::string>()});
  }
  // The iterators above point into raw, so it is moved only after their last use.
  m.raw = std::move(raw);
  return m;
}

Outcome<std::optional<OfferedUpdate>> offered_update(const Manifest& manifest, std::string_view current_version,
                                                     std::string_view platform) {
  auto current = parse_version(current_version);
  if (!current)
    return Failure{"the running version \"" + std::string(current_version) + "\" is not a semantic version"};
  // An equal or older version is a success holding no update: 0.3.0 offered to a running 0.3.0
  // ends here. This comes before the platform lookup, so a missing package is an error only when
  // the version is newer.
  if (!(manifest.semver > *current)) return std::optional<OfferedUpdate>{};

  auto package = manifest.platforms.find(std::string(platform));
  if (package == manifest.platforms.end())
    return Failure{"the update manifest offers version " + manifest.version + " but no package for " +
                   std::string(platform)};
  auto signature = parse_signature_file(package->second.signature);
  if (!signature) return signature.failure();

  return std::optional<OfferedUpdate>{OfferedUpdate{
      .current_version = std::string(current_version),
      .version = manifest.version,
      .date = manifest.date,
      .notes = manifest.notes,
      .platform = std::string(platform),
      .url = package->second.url,
      .signature = std::move(signature).value(),
      .raw_json = manifest.raw,
  }};
}

}  // namespace morvel::updater

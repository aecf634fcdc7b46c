#include "embed/resolve.hpp"

namespace morvel::embed {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decodes one UTF-8 sequence at bytes[i]: its length and whether it is valid. An invalid
// one spans its maximal prefix that could have begun a valid sequence (at least one
// byte), which becomes one U+FFFD, as browsers decode.
struct Sequence {
  std::size_t length;
  bool valid;
};

Sequence next_sequence(std::string_view bytes, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  if (b0 < 0x80) return {1, true};
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF)
    len = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else
    return {1, false};
  std::size_t n = 1;
  for (; n < len; ++n) {
    if (i + n >= bytes.size()) return {n, false};
    const auto b = static_cast<unsigned char>(bytes[i + n]);
    if (b < lo || b > hi) return {n, false};
    lo = 0x80;
    hi = 0xBF;
  }
  return {len, true};
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence seq = next_sequence(bytes, i);
    if (seq.valid)
      out.append(bytes, i, seq.length);
    else
      out += kReplacement;
    i += seq.length;
  }
  return out;
}

std::optional<ResolvedFile> resolve(const FileTable& table, std::string_view raw_path) {
  if (raw_path.ends_with('/')) raw_path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(raw_path);
  std::string candidate;
  if (decoded.empty())
    candidate = "index.html";
  else
    candidate = decoded.starts_with('/') ? decoded.substr(1) : decoded;

  const std::string tries[] = {"/" + candidate, candidate + ".html", candidate + "/index.html", "index.html"};
  for (const auto& path : tries) {
    // Table paths begin with "/": a candidate without one is looked up under that form.
    std::string key = path.starts_with('/') ? path : "/" + path;
    if (auto bytes = table.get(key)) return ResolvedFile{key, std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace morvel::embed

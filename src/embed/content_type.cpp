/*
 * Picks a content type by comparing a path's extension with a fixed list, falling back to a
 * generic byte type.
 */
#include "embed/content_type.hpp"

#include <array>
#include <utility>

namespace morvel::embed {

std::string_view content_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot counts only in the last path segment, so "/v1.2/readme" has no extension.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    // The extension keeps its dot, as in the list, and must match exactly: ".PNG" is not ".png"
    // and gets the fallback.
    const auto ext = path.substr(dot);
    for (const auto& [suffix, type] : kTypes)
      if (ext == suffix) return type;
  }
  return "application/octet-stream";
}

}  // namespace morvel::embed

#pragma once
// Which embedded file answers a requested path: the file itself, then the path with
// ".html", then with "/index.html", then the page, so every route yields index.html.
#include <optional>
#include <string>
#include <string_view>

#include "embed/file_table.hpp"

namespace morvel::embed {

struct ResolvedFile {
  std::string path;  // the table path that answered, e.g. "/index.html"
  std::string bytes;
};

// Percent-decodes `text`; byte sequences that are not valid UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// `raw_path` is the path part of the request as it arrived, still percent-encoded.
// nullopt only when not even the page is in the table.
std::optional<ResolvedFile> resolve(const FileTable& table, std::string_view raw_path);

}  // namespace morvel::embed

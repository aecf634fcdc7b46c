#pragma once
#include <string_view>

namespace morvel::embed {

// Content type of an embedded file by its extension; WebAssembly must be
// application/wasm or the web view refuses to stream-compile it.
std::string_view content_type(std::string_view path);

}  // namespace morvel::embed

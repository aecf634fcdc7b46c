/*
 * Looks up embedded files by path and decompresses them on request. The constructor sorts the
 * entries, find searches them by halves, and get runs the found body through brotli_decompress,
 * keeping no plain copy. Entries only point at their path and body bytes, which must outlive the
 * table.
 */
#include "embed/file_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

namespace morvel::embed {

FileTable::FileTable(std::vector<FileEntry> entries) : entries_(std::move(entries)) {
  std::sort(entries_.begin(), entries_.end(), [](const FileEntry& a, const FileEntry& b) { return a.path < b.path; });
}

const FileEntry* FileTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const FileEntry& e, std::string_view p) { return e.path < p; });
  // lower_bound gives the first path not below the wanted one, which may be a different path or
  // the end.
  return it != entries_.end() && it->path == path ? &*it : nullptr;
}

bool FileTable::contains(std::string_view path) const { return find(path) != nullptr; }

std::optional<std::string> FileTable::get(std::string_view path) const {
  const FileEntry* entry = find(path);
  if (!entry) return std::nullopt;
  return brotli_decompress(entry->body.data, entry->body.size);
}

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  const std::uint8_t* next_in = data;
  std::size_t avail_in = size;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    // With no output space offered, the decoder keeps its output in its own buffer, and
    // BrotliDecoderTakeOutput hands it over below.
    std::size_t avail_out = 0;
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, nullptr, nullptr);
    std::size_t chunk = 0;
    while (const std::uint8_t* produced = BrotliDecoderTakeOutput(state, &chunk)) {
      if (chunk == 0) break;
      out.append(reinterpret_cast<const char*>(produced), chunk);
    }
  }
  // All input is given at once, so a decoder asking for more means a truncated stream. Bytes left
  // after the stream's end are refused too.
  const bool complete = result == BROTLI_DECODER_RESULT_SUCCESS && avail_in == 0;
  BrotliDecoderDestroyInstance(state);
  if (!complete) return std::nullopt;
  return out;
}

}  // namespace morvel::embed

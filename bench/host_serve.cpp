// Time to serve each embedded file as the scheme handler does: resolve the path,
// decompress the whole body. Prints the largest file's figures (median of 50).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "embed/resolve.hpp"

int main() {
  using clock = std::chrono::steady_clock;
  const auto table = morvel::embed::embedded_file_table();
  std::string largest_path;
  std::size_t largest_size = 0, stored_total = 0, plain_total = 0;
  double slowest_ms = 0;
  std::string slowest_path;
  for (const auto& entry : table.entries()) {
    const auto bytes = table.get(entry.path);
    // An entry whose body does not decompress is left out of the byte totals and cannot become the
    // largest file.
    if (!bytes) continue;
    // Several entries may point at one body, which is then added once for each path.
    stored_total += entry.body.size;
    plain_total += bytes->size();
    if (bytes->size() > largest_size) largest_size = bytes->size(), largest_path = std::string(entry.path);
  }
  // The clock is read as soon as resolve returns, so freeing the bytes is not timed. A path that
  // does not resolve gives -1, which never beats slowest_ms, since that starts at 0.
  auto median_ms = [&](const std::string& path) {
    std::vector<double> runs;
    for (int i = 0; i < 50; ++i) {
      const auto start = clock::now();
      auto file = morvel::embed::resolve(table, path);
      runs.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
      if (!file) return -1.0;
    }
    std::sort(runs.begin(), runs.end());
    // Of 50 sorted runs this takes index 25, the upper of the two middle ones.
    return runs[runs.size() / 2];
  };
  for (const auto& entry : table.entries()) {
    const double ms = median_ms(std::string(entry.path));
    if (ms > slowest_ms) slowest_ms = ms, slowest_path = std::string(entry.path);
  }
  std::printf("embedded files: %zu, %zu bytes stored for %zu bytes\n", table.entries().size(), stored_total,
              plain_total);
  // The largest file is timed afresh here, so this figure can differ a little from the one the
  // loop above got for it.
  std::printf("largest file %s (%zu bytes): median %.2f ms to resolve and decompress\n", largest_path.c_str(),
              largest_size, median_ms(largest_path));
  std::printf("slowest file %s: median %.2f ms\n", slowest_path.c_str(), slowest_ms);
  return 0;
}

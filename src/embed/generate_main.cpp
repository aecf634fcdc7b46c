// morvel_embed_gen <page build folder> <output .cpp> <depfile>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "embed/generator.hpp"

namespace {

std::string escape_make(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '$') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 when an exception is caught, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: morvel_embed_gen <page build folder> <output.cpp> <depfile>\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root = fs::absolute(argv[1]);
  try {
    auto files = morvel::embed::read_tree(root);
    if (files.empty() ||
        std::none_of(files.begin(), files.end(), [](const auto& f) { return f.path == "/index.html"; }))
      throw std::runtime_error(root.string() + " holds no index.html; build the page first");
    // The whole source is built before the output is opened, so a failure while compressing leaves
    // an earlier output as it was.
    const std::string source = morvel::embed::emit_source(morvel::embed::pack(files));
    std::ofstream(argv[2], std::ios::binary) << source;
    std::ofstream dep(argv[3]);
    dep << escape_make(argv[2]) << ":";
    // Lists each page file as a prerequisite of the output. The leading "/" is dropped because
    // joining root with an absolute path would discard root.
    for (const auto& file : files) dep << " \\\n  " << escape_make((root / file.path.substr(1)).string());
    dep << "\n";
  } catch (const std::exception& e) {
    std::cerr << "morvel_embed_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// The embedded page: path resolution, decompression failures, shared bodies, and the
// generated table against the page's build output on disk.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "embed/content_type.hpp"
#include "embed/generator.hpp"
#include "embed/resolve.hpp"

namespace morvel::embed {
namespace {

const std::string kPage = "<!doctype html><title>Morvel</title>";
const std::string kIcon = "<svg>mark</svg>";

// Keeps packed bodies alive for the table that points into them.
struct Fixture {
  PackedTable packed;
  // Each damaged file takes two slots here, its cut body and then its path, and the table's body
  // pointers lead into these strings. A copied Fixture would therefore have a table still pointing
  // into the one it was copied from.
  std::vector<std::string> extra;  // bodies that are not packed (damaged ones)
  FileTable table;

  explicit Fixture(std::vector<SourceFile> files, std::vector<std::string> broken_paths = {}) {
    packed = pack(files, 5);
    std::vector<FileEntry> entries;
    for (const auto& e : packed.entries) {
      // Entries name their body by index, so two paths with the same index end up pointing at the
      // same bytes.
      const auto& body = packed.bodies[e.body];
      entries.push_back({e.path, {reinterpret_cast<const unsigned char*>(body.data()), body.size()}});
    }
    // Two strings go in for each damaged path, and the room is made beforehand because growing the
    // vector would move them. A short string keeps its characters inside itself, so a move would
    // leave the pointers already put in `entries` dangling.
    extra.reserve(broken_paths.size() * 2);
    for (const auto& path : broken_paths) {
      // A stream cut short: it begins like the real one but does not decompress.
      std::string cut = brotli_compress(std::string(4000, 'x') + "tail", 5);
      cut.resize(cut.size() / 2);
      extra.push_back(cut);
      extra.push_back(path);
      // The body is read back from `extra`, not from `cut`, which dies at the end of this round.
      // With one damaged path `extra` holds {body, path}, so `size() - 2` is index 0, the body.
      entries.push_back(
          {extra.back(),
           {reinterpret_cast<const unsigned char*>(extra[extra.size() - 2].data()), extra[extra.size() - 2].size()}});
    }
    table = FileTable(std::move(entries));
  }
};

Fixture site() {
  // The whole "/notes.txt.html" stands beside a damaged "/notes.txt", so a test can tell a skipped
  // body from a path that was never there. The icon appears under two paths to exercise body
  // sharing.
  return Fixture({{"/index.html", kPage},
                  {"/favicon-32x32.png", "png-32"},
                  {"/favicon.svg", kIcon},
                  {"/branding/MorvelIcon.svg", kIcon},
                  {"/assets/Db.worker-abc.js", "worker"},
                  {"/guide.html", "guide"},
                  {"/guide/index.html", "guide folder"},  // both forms of one path
                  {"/docs/index.html", "docs"},
                  {"/notes.txt.html", "notes page"},
                  {"/caf\xC3\xA9.txt", "accented"}},
                 {"/notes.txt"});
}

TEST(Resolve, AnswersFromTheTableInItsOrder) {
  const Fixture f = site();
  struct Case {
    const char* request;
    const char* answered_by;
  };
  // "/docs" shows the order at work: there is no "/docs" and no "/docs.html", so
  // "/docs/index.html" answers. "/recipes/123" matches none of its candidates and ends at the page
  // itself.
  const Case cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},  // through the ".html" candidate
      {"/recipes/123", "/index.html"},
      {"/recipes", "/index.html"},
      {"/settings/", "/index.html"},
      {"/favicon%2D32x32.png", "/favicon-32x32.png"},
      {"/favicon-32x32.png/", "/favicon-32x32.png"},
      {"/assets/Db.worker-abc.js", "/assets/Db.worker-abc.js"},
      {"/guide", "/guide.html"},  // ".html" is tried before "/index.html"
      {"/guide/", "/guide.html"},
      {"/guide/index.html", "/guide/index.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/caf%C3%A9.txt", "/caf\xC3\xA9.txt"},
      {"/caf%c3%a9.txt", "/caf\xC3\xA9.txt"},
      {"/%FF", "/index.html"},
      {"/notes.txt", "/notes.txt.html"},  // damaged body: absent, resolution goes on
      {"//favicon.svg", "/index.html"},   // only one leading "/" is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto file = resolve(f.table, c.request);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->path, c.answered_by);
    // The bytes must be those the table gives for that very path, so a right path with another
    // file's content fails too.
    EXPECT_EQ(file->bytes, *f.table.get(c.answered_by));
  }
  // The loop compares the table with itself; this checks against the text that was packed.
  EXPECT_EQ(resolve(f.table, "/")->bytes, kPage);
}

TEST(Resolve, FailsOnlyWhenThePageItselfIsMissingOrDamaged) {
  const Fixture without_page({{"/favicon.svg", kIcon}});
  // With no "/index.html" to end at, an unknown path has no answer, while a file that exists is
  // still served.
  EXPECT_FALSE(resolve(without_page.table, "/recipes").has_value());
  EXPECT_TRUE(resolve(without_page.table, "/favicon.svg").has_value());

  const Fixture damaged_page({{"/favicon.svg", kIcon}}, {"/index.html"});
  // An entry for the page exists here, but its body does not decompress, which has to count the
  // same as having no page.
  EXPECT_FALSE(resolve(damaged_page.table, "/").has_value());
}

TEST(Resolve, PercentDecodingTurnsInvalidUtf8IntoReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Bytes that begin a valid sequence but break off share one replacement, while a byte that
  // cannot belong to one gets its own. In "%E2%82x" the first two bytes are a good start, so they
  // give one and "x" survives; in "%ED%A0%80" A0 may not follow ED, so all three bytes count
  // singly.
  const std::pair<const char*, std::string> cases[] = {
      {"/a%20b", "/a b"},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%F0%9F%8D%B2", "\xF0\x9F\x8D\xB2"},
      {"%FF", fffd},
      {"%C3", fffd},
      {"%E2%82", fffd},  // truncated sequence: one replacement
      {"%E2%82x", fffd + "x"},
      {"%C0%AF", fffd + fffd},            // overlong form
      {"%ED%A0%80", fffd + fffd + fffd},  // surrogate
      {"%zz%4", "%zz%4"},                 // not escapes: kept as written
      {"100%", "100%"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(percent_decode_lossy(in), out);
  }
}

TEST(FileTable, StoresIdenticalFilesOnceAndServesEqualBytes) {
  const Fixture f = site();
  // The damaged file is missing from these counts because the fixture adds it to the table without
  // packing it. Ten files went in, and the two icons share a body, which leaves nine.
  EXPECT_EQ(f.packed.entries.size(), 10u);
  EXPECT_EQ(f.packed.bodies.size(), 9u);
  auto a = f.table.get("/favicon.svg"), b = f.table.get("/branding/MorvelIcon.svg");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*a, kIcon);
}

TEST(FileTable, LookupIsExact) {
  const Fixture f = site();
  EXPECT_TRUE(f.table.get("/guide.html"));
  EXPECT_FALSE(f.table.get("/Guide.html"));
  // The leading "/" is part of the key. Forgiving variants such as a missing ".html" belong to
  // resolve(), not to the table.
  EXPECT_FALSE(f.table.get("guide.html"));
  EXPECT_FALSE(f.table.get("/guide.htm"));
  EXPECT_FALSE(f.table.get("/notes.txt"));  // damaged
}

TEST(FileTable, EveryFileIsCompressedEvenWhenThatMakesItLarger) {
  const Fixture f = site();
  for (const auto& entry : f.table.entries()) {
    // The damaged entry is listed like the others but yields no plain bytes, so it would fail the
    // assertion below.
    if (entry.path == "/notes.txt") continue;
    auto plain = f.table.get(entry.path);
    ASSERT_TRUE(plain);
    // `entry.body` is the stored form and `plain` the decompressed one. For a body as short as
    // "docs" they would be equal if small files were stored as they are.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(entry.body.data), entry.body.size), *plain);
  }
}

TEST(ContentType, ByKindOfFile) {
  EXPECT_EQ(content_type("/assets/sqlite3-x.wasm"), "application/wasm");
  EXPECT_EQ(content_type("/index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type("/assets/a.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type("/site.webmanifest"), "application/manifest+json");
  EXPECT_EQ(content_type("/favicon.ico"), "image/x-icon");
  // The dot in the folder's name must not be taken for the start of an extension.
  EXPECT_EQ(content_type("/a.dir/noext"), "application/octet-stream");
}

TEST(Generator, RoundTripsAFolderOfAnyBytes) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("morvel-embed-" + std::to_string(::getpid()));
  // The process id keeps runs at the same time apart, but ids come round again, so leftovers are
  // cleared first.
  fs::remove_all(root);
  std::string every_byte;
  // 7919 is odd, so each run of 256 steps meets every byte value once (0, 239, 222 and so on), 64
  // times over. The largest product is about 130 million, well within an int.
  for (int i = 0; i < 256 * 64; ++i) every_byte += static_cast<char>((i * 7919) & 255);
  const std::vector<SourceFile> files = {{"/index.html", kPage},           {"/empty.txt", ""},
                                         {"/assets/blob.bin", every_byte}, {"/a/b/c/deep.js", "x"},
                                         {"/copy.bin", every_byte},        {"/with space/caf\xC3\xA9.svg", kIcon}};
  for (const auto& f : files) {
    // The leading "/" has to go: joining `root` with an absolute path discards `root`, and the
    // files would be written at the top of the file system.
    fs::create_directories((root / f.path.substr(1)).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // read_tree() opens the file.
    std::ofstream(root / f.path.substr(1), std::ios::binary) << f.bytes;
  }
  const auto read = read_tree(root);
  // The contents are in memory by now, and removing the folder before the first assertion means a
  // failed one leaves nothing behind.
  fs::remove_all(root);
  ASSERT_EQ(read.size(), files.size());
  const PackedTable packed = pack(read, 5);
  EXPECT_EQ(packed.bodies.size(), files.size() - 1);  // the copy shares a body
  std::vector<FileEntry> entries;
  for (const auto& e : packed.entries)
    entries.push_back(
        {e.path, {reinterpret_cast<const unsigned char*>(packed.bodies[e.body].data()), packed.bodies[e.body].size()}});
  // This table points into `packed`, which must stay unchanged for as long as the table is used.
  const FileTable table(std::move(entries));
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    auto bytes = table.get(f.path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(*bytes == f.bytes);
  }
  const std::string source = emit_source(packed);
  EXPECT_NE(source.find("FileTable embedded_file_table()"), std::string::npos);
  // The two bytes of the accented letter, C3 and A9, appear in the emitted literal as the octal
  // escapes 303 and 251.
  EXPECT_NE(source.find("\"/with space/caf\\303\\251.svg\""), std::string::npos);
}

// The table compiled into the program gives back the page's build output byte for byte.
TEST(EmbeddedTable, RoundTripsThePageBuildOutput) {
  const auto on_disk = read_tree(MORVEL_PAGE_DIR);
  const FileTable table = embedded_file_table();
  // An empty folder would let the loop below pass without checking anything.
  ASSERT_FALSE(on_disk.empty());
  // Equal counts, together with finding each file from disk below, mean the table holds nothing
  // the folder lacks.
  ASSERT_EQ(table.entries().size(), on_disk.size());
  for (const auto& file : on_disk) {
    SCOPED_TRACE(file.path);
    auto bytes = table.get(file.path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(*bytes == file.bytes);
  }
  EXPECT_EQ(resolve(table, "/")->path, "/index.html");
}

}  // namespace
}  // namespace morvel::embed

// The database file endpoint: who may use it, which names, and that a write
// batch lands on disk in order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db_route.hpp"

using morvel::dbfile::DbFiles;
using morvel::dbfile::handleDbRequest;
using morvel::shell::SchemeRequest;

namespace {

struct Root {
  std::filesystem::path path;
  Root() {
    char name[] = "/tmp/morvel-db-XXXXXX";
    path = mkdtemp(name);
  }
  ~Root() { std::filesystem::remove_all(path); }
};

SchemeRequest request(std::string path, std::string query, std::string body = {}) {
  SchemeRequest r;
  r.method = "POST";
  r.path = std::move(path);
  r.query = std::move(query);
  r.body = std::move(body);
  r.headers = {{"origin", "morvel-app://localhost"}, {"x-morvel-db", "1"}};
  r.window = "main";
  return r;
}

void le(std::string& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}
std::string writeRecord(std::uint64_t offset, const std::string& bytes) {
  std::string r(1, '\1');
  le(r, offset, 8);
  le(r, bytes.size(), 4);
  return r + bytes;
}
std::string truncateRecord(std::uint64_t size) {
  std::string r(1, '\2');
  le(r, size, 8);
  le(r, 0, 4);
  return r;
}

}  // namespace

TEST(DbFileRoute, RefusesOtherCallersAndNames) {
  Root root;
  DbFiles files(root.path.string());
  struct Case {
    std::string why;
    SchemeRequest req;
    int status;
  };
  auto otherOrigin = request("/db/Darvo/darvo1.db", "op=size");
  otherOrigin.headers[0].second = "https://evil.test";
  auto noOrigin = request("/db/Darvo/darvo1.db", "op=size");
  noOrigin.headers.erase(noOrigin.headers.begin());
  auto noHeader = request("/db/Darvo/darvo1.db", "op=size");
  noHeader.headers.pop_back();
  auto foreignReferer = noOrigin;
  foreignReferer.headers.emplace_back("referer", "https://evil.test/morvel-app://localhost/");
  auto blobReferer = noOrigin;
  blobReferer.headers.emplace_back("referer", "blob:morvel-app://localhost/1234");
  auto pageReferer = noOrigin;
  pageReferer.headers.emplace_back("referer", "morvel-app://localhost/index.html");
  auto get = request("/db/Darvo/darvo1.db", "op=size");
  get.method = "GET";
  Case cases[] = {
      {"another origin", otherOrigin, 403},
      {"no origin, no referrer", noOrigin, 403},
      {"no origin, another page's referrer", foreignReferer, 403},
      {"no origin, our worker's referrer", blobReferer, 200},
      {"no origin, our page's referrer", pageReferer, 200},
      {"no custom header", noHeader, 403},
      {"not a POST", get, 405},
      {"parent folder", request("/db/Darvo/../secret", "op=size"), 400},
      {"encoded slash", request("/db/Darvo/..%2Fsecret", "op=size"), 400},
      {"nested path", request("/db/Darvo/a/b", "op=size"), 400},
      {"dot store", request("/db/../darvo1.db", "op=size"), 400},
      {"no file", request("/db/Darvo", "op=size"), 400},
      {"space in name", request("/db/Darvo/a b", "op=size"), 400},
      {"unknown op", request("/db/Darvo/darvo1.db", "op=chmod"), 400},
      {"huge read", request("/db/Darvo/darvo1.db", "op=read&offset=0&length=999999999"), 400},
      {"bad batch", request("/db/Darvo/darvo1.db", "op=write", std::string("\1\0\0", 3)), 400},
  };
  for (const auto& c : cases) {
    auto response = handleDbRequest(files, c.req);
    EXPECT_EQ(response.status, c.status) << c.why << ": " << response.body;
  }
  EXPECT_FALSE(std::filesystem::exists(root.path / "Darvo"));
}

TEST(DbFileRoute, WriteBatchesLandInOrderAndReadBack) {
  Root root;
  DbFiles files(root.path.string());
  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=exists")).body, "0");
  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=size")).body, "0");

  std::string batch = writeRecord(0, std::string(4096, 'a')) + writeRecord(4096, std::string(4096, 'b')) +
                      writeRecord(10, "XYZ") + truncateRecord(6000);
  auto written = handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=write", batch));
  ASSERT_EQ(written.status, 200) << written.body;
  auto& headers = written.headers;
  EXPECT_NE(std::find(headers.begin(), headers.end(), std::pair<std::string, std::string>("Cache-Control", "no-store")),
            headers.end());

  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=exists")).body, "1");
  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=size")).body, "6000");
  auto head = handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=read&offset=8&length=7"));
  EXPECT_EQ(head.body, "aaXYZaa");
  auto tail = handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=read&offset=5990&length=100"));
  EXPECT_EQ(tail.body, std::string(10, 'b'));  // short at the end
  EXPECT_EQ(std::filesystem::file_size(root.path / "Darvo" / "darvo1.db"), 6000u);

  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/darvo1.db-journal", "op=write", writeRecord(0, "j"))).status, 200);
  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/darvo1.db-journal", "op=delete")).status, 200);
  EXPECT_FALSE(std::filesystem::exists(root.path / "Darvo" / "darvo1.db-journal"));
  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/missing", "op=read&offset=0&length=10")).body, "");
}

TEST(DbFileRoute, DoesNotFollowLinksPlantedInTheFolder) {
  Root root;
  DbFiles files(root.path.string());
  std::filesystem::create_directories(root.path / "Darvo");
  std::ofstream(root.path / "outside") << "secret";
  std::filesystem::create_symlink(root.path / "outside", root.path / "Darvo" / "darvo1.db");
  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=read&offset=0&length=6")).status, 500);
  EXPECT_EQ(handleDbRequest(files, request("/db/Darvo/darvo1.db", "op=write", writeRecord(0, "x"))).status, 500);
}

// The database file endpoint: who may use it, which names, that a write batch
// lands on disk in order, whose locks are whose, and how much its read answers
// may hold at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include <cstdio>
#include <cstdlib>

#include "services/dbfile/db_route.hpp"
#include "temp_dir.hpp"

using morvel::dbfile::DbFiles;
using morvel::dbfile::handle_db_request;
using morvel::dbfile::kMaxBatchBytes;
using morvel::dbfile::kMaxFileBytes;
using morvel::dbfile::kMaxUnread;
using morvel::dbfile::kReceiptLength;
using morvel::dbfile::UnreadAnswers;
using morvel::shell::SchemeRequest;
using morvel::shell::SchemeResponse;
using morvel::testing::TempDir;
using namespace std::string_literals;

namespace {

// Drives the database endpoint in process, over a DbFiles and an UnreadAnswers, against real files
// in a temporary folder. Small helpers build the requests and pack their little-endian bodies, and
// Route adds what a live client would: a token from op=connect that later calls carry in a header,
// and the receipt that a successful read must give back. The route tests look at statuses, bytes
// and what is on disk. The lock tests set the endpoint, or DbFiles itself, against a forked
// process holding POSIX locks or against the sqlite3 program. A token has to be obtained first and
// works only until its connection's end callback has run.
SchemeRequest request(std::string path, std::string query, std::string body = {}, std::string connection = {}) {
  SchemeRequest r;
  r.method = "POST";
  r.path = std::move(path);
  r.query = std::move(query);
  r.body = std::move(body);
  r.headers = {{"origin", "morvel-app://localhost"}, {"x-morvel-db", "1"}};
  if (!connection.empty()) r.headers.emplace_back("x-morvel-db-connection", std::move(connection));
  r.window = "main";
  return r;
}

// The endpoint as the store's worker uses it: a connection stays open until its
// requester goes (end()), and each read's receipt goes back with the next call.
struct Route {
  // The handler takes this and `unread` by reference, so connections, locks and unread answers
  // carry over from one call to the next within a Route.
  DbFiles files;
  UnreadAnswers unread{kMaxUnread};
  // One callback for each connect(), in the order made, so index 0 is the first connection. An
  // empty slot is a connection that has already ended.
  std::vector<std::function<void()>> ends;
  // One receipt for each token is enough, because operator() sends the old one back before the
  // next read's answer can bring a new one.
  std::map<std::string, std::string> receipts;  // by connection

  explicit Route(const std::filesystem::path& root) : files(root.string(), "Darvo") {}
  // Ends what is still open while files and unread are alive, since members are destroyed only
  // after this body. Slots emptied by end() are skipped: calling an empty std::function throws.
  ~Route() {
    for (auto& end : ends)
      if (end) end();
  }

  // The answer of a read without its receipt, which the next call of its connection gives back.
  SchemeResponse operator()(SchemeRequest r) {
    const auto connection = r.header("x-morvel-db-connection").value_or("");
    // `receipt` refers into the map, so clear() empties the slot itself and the same receipt is
    // not sent a second time.
    if (auto& receipt = receipts[connection]; !receipt.empty()) {
      r.headers.emplace_back("x-morvel-db-receipt", receipt);
      receipt.clear();
    }
    // Worked out before r is moved into the handler. The prefix matches op=readv too, whose
    // answers also end in a receipt.
    const bool read = r.query.starts_with("op=read");
    auto response = handle_db_request(files, unread, std::move(r));
    if (read && response.status == 200) {
      EXPECT_GE(response.body.size(), kReceiptLength);
      // The receipt is the last kReceiptLength bytes of the body. A read of 7 bytes answers with 7
      // + kReceiptLength, and the test gets to see only the 7.
      receipts[connection] = response.body.substr(response.body.size() - kReceiptLength);
      response.body.resize(response.body.size() - kReceiptLength);
    }
    return response;
  }
  // A new requester of `window`: the token its calls carry, and the index of its end.
  std::string connect(const std::string& window = "main") {
    // The path names the store and no file; with a file name the same operation is answered 400.
    // The window is set before the call because the token is tied to it.
    auto r = request("/db/Darvo/", "op=connect");
    r.window = window;
    auto response = handle_db_request(files, unread, std::move(r));
    EXPECT_EQ(response.status, 200) << response.body;
    EXPECT_TRUE(response.held_open);
    // The test calls this later, through end() or the destructor, in place of a requester going
    // away.
    ends.push_back(std::move(response.on_closed));
    return response.body;
  }
  // The requester that connected `index`-th goes away (worker ended, page reloaded).
  void end(std::size_t index) {
    // Moved out and then set to null, since a moved-from std::function need not be empty and the
    // destructor would otherwise run the same end twice. at() throws for an index that no
    // connect() gave.
    auto end = std::move(ends.at(index));
    ends.at(index) = nullptr;
    end();
  }
  // A call of a requester.
  SchemeResponse as(const std::string& token, const std::string& file, std::string query, std::string body = {}) {
    // Goes through operator(), so a receipt due from this token's last read travels with the call.
    // An empty token sends no connection header at all.
    return (*this)(request("/db/Darvo/" + file, std::move(query), std::move(body), token));
  }
};

// Appends the low `width` bytes of the value, least significant first: 4096 in 4 bytes becomes 00
// 10 00 00. Higher bytes are dropped, so the width has to fit the value.
void le(std::string& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}
// A kind byte of 1, the offset in 8 bytes, the length in 4, then the data: a head of 13 bytes, so
// write_record(10, "XYZ") is 16 long. A batch is such records one after another.
std::string write_record(std::uint64_t offset, const std::string& bytes) {
  std::string r(1, '\1');
  le(r, offset, 8);
  le(r, bytes.size(), 4);
  return r + bytes;
}
// A range has no kind byte, only 8 bytes of offset and 4 of length. A readv body is a run of
// these, so its size has to be a multiple of 12.
std::string range_record(std::uint64_t offset, std::uint32_t length) {
  std::string r;
  le(r, offset, 8);
  le(r, length, 4);
  return r;
}
// What readv puts before the bytes of each range: how many were read, not how many were asked for.
std::string count_prefix(std::uint32_t count) {
  std::string r;
  le(r, count, 4);
  return r;
}
// A kind byte of 2, with the new size where a write has its offset and a length of zero, so both
// kinds share the 13-byte head.
std::string truncate_record(std::uint64_t size) {
  std::string r(1, '\2');
  le(r, size, 8);
  le(r, 0, 4);
  return r;
}

}  // namespace

// 400 stands for a malformed request, 403 for a caller or store that is not allowed, 405 for a
// method other than POST and 500 for a lock on a missing file. The last check wants the store's
// folder still absent: neither the refusals nor the accepted op=size calls may create it.
TEST(DbFileRoute, RefusesOtherCallersAndNames) {
  TempDir root("morvel-db");
  Route route(root.path);
  const auto token = route.connect();
  struct Case {
    std::string why;
    SchemeRequest req;
    int status;
  };
  // Hides the helper of the same name so that the cases carry the live token; those about
  // connections call ::request and leave it out or make one up.
  const auto request = [&](std::string path, std::string query, std::string body = {}) {
    return ::request(std::move(path), std::move(query), std::move(body), token);
  };
  auto other_origin = request("/db/Darvo/darvo1.db", "op=size");
  // Header 0 is the origin and header 1 the custom one, in the order request() adds them. The
  // edits below go by these positions.
  other_origin.headers[0].second = "https://evil.test";
  auto no_origin = request("/db/Darvo/darvo1.db", "op=size");
  no_origin.headers.erase(no_origin.headers.begin());
  auto no_header = request("/db/Darvo/darvo1.db", "op=size");
  no_header.headers.erase(no_header.headers.begin() + 1);
  auto foreign_referer = no_origin;
  // Our own origin stands only in the path of this referrer, so a check that searched the whole
  // text for it would let the call through.
  foreign_referer.headers.emplace_back("referer", "https://evil.test/morvel-app://localhost/");
  auto blob_referer = no_origin;
  // Here the origin comes after the blob: prefix, and the check has to look past that prefix to
  // accept the page's worker.
  blob_referer.headers.emplace_back("referer", "blob:morvel-app://localhost/1234");
  auto page_referer = no_origin;
  page_referer.headers.emplace_back("referer", "morvel-app://localhost/index.html");
  auto get = request("/db/Darvo/darvo1.db", "op=size");
  get.method = "GET";
  auto no_connection = ::request("/db/Darvo/darvo1.db", "op=size");
  // As long as a real token, 32 characters, so its length alone does not give it away.
  auto made_up_connection = ::request("/db/Darvo/darvo1.db", "op=size", {}, std::string(32, 'a'));
  auto other_window = request("/db/Darvo/darvo1.db", "op=size");
  // The token is a live one, but it was given to the window "main", so the window has to be
  // compared as well.
  other_window.window = "print";
  // Some sizes here are chosen closely: the bad batch has 3 bytes where a head needs 13, the
  // ragged range is 12 bytes cut to 11, and the two ranges of 10 MiB come to 20 MiB together.
  Case cases[] = {
      {"another origin", other_origin, 403},
      {"no origin, no referrer", no_origin, 403},
      {"no origin, another page's referrer", foreign_referer, 403},
      {"no origin, our worker's referrer", blob_referer, 200},
      {"no origin, our page's referrer", page_referer, 200},
      {"no custom header", no_header, 403},
      {"not a POST", get, 405},
      {"no connection", no_connection, 403},
      {"a made-up connection", made_up_connection, 403},
      {"the connection of another window", other_window, 403},
      {"a connection naming a file", ::request("/db/Darvo/darvo1.db", "op=connect"), 400},
      {"a connection to another store", ::request("/db/Other/", "op=connect"), 403},
      {"lock on a file that does not exist", request("/db/Darvo/darvo1.db", "op=lock&level=1"), 500},
      {"parent folder", request("/db/Darvo/../secret", "op=size"), 400},
      {"encoded slash", request("/db/Darvo/..%2Fsecret", "op=size"), 400},
      {"nested path", request("/db/Darvo/a/b", "op=size"), 400},
      {"dot store", request("/db/../darvo1.db", "op=size"), 400},
      {"no file", request("/db/Darvo", "op=size"), 400},
      {"space in name", request("/db/Darvo/a b", "op=size"), 400},
      {"unknown op", request("/db/Darvo/darvo1.db", "op=chmod"), 400},
      {"lock to none", request("/db/Darvo/darvo1.db", "op=lock&level=0"), 400},
      {"lock beyond exclusive", request("/db/Darvo/darvo1.db", "op=lock&level=5"), 400},
      {"unlock to reserved", request("/db/Darvo/darvo1.db", "op=unlock&level=2"), 400},
      {"lock without a level", request("/db/Darvo/darvo1.db", "op=lock"), 400},
      {"huge read", request("/db/Darvo/darvo1.db", "op=read&offset=0&length=999999999"), 400},
      {"bad batch", request("/db/Darvo/darvo1.db", "op=write", std::string("\1\0\0", 3)), 400},
      {"readv without ranges", request("/db/Darvo/darvo1.db", "op=readv"), 400},
      {"readv with a ragged range", request("/db/Darvo/darvo1.db", "op=readv", range_record(0, 8).substr(0, 11)), 400},
      {"readv of nothing", request("/db/Darvo/darvo1.db", "op=readv", range_record(0, 0)), 400},
      {"readv over the read limit together",
       request("/db/Darvo/darvo1.db", "op=readv", range_record(0, 10u << 20) + range_record(20u << 20, 10u << 20)),
       400},
      {"readv beyond the file limit", request("/db/Darvo/darvo1.db", "op=readv", range_record(kMaxFileBytes + 1, 8)),
       400},
      {"readv of too many ranges",
       request("/db/Darvo/darvo1.db", "op=readv",
               [] {
                 std::string body;
                 // The <= makes kMaxRanges + 1 ranges, one too many. Each asks for a single byte,
                 // which keeps the total length small.
                 for (std::size_t i = 0; i <= morvel::dbfile::kMaxRanges; ++i) body += range_record(i, 1);
                 return body;
               }()),
       400},
  };
  for (const auto& c : cases) {
    auto response = route(c.req);
    EXPECT_EQ(response.status, c.status) << c.why << ": " << response.body;
  }
  EXPECT_FALSE(std::filesystem::exists(root.path / "Darvo"));
}

TEST(DbFileRoute, WriteBatchesLandInOrderAndReadBack) {
  TempDir root("morvel-db");
  Route route(root.path);
  const auto token = route.connect();
  const auto request = [&](std::string path, std::string query, std::string body = {}) {
    return ::request(std::move(path), std::move(query), std::move(body), token);
  };
  // A missing file is no error for op=exists or op=size: both answer 0, even while the store's
  // folder does not exist.
  EXPECT_EQ(route(request("/db/Darvo/darvo1.db", "op=exists")).body, "0");
  EXPECT_EQ(route(request("/db/Darvo/darvo1.db", "op=size")).body, "0");

  // The order shows in the result. The XYZ at 10 replaces three of the a's written just before it,
  // and the truncation comes last and cuts 8192 bytes to 6000; with the records in reverse, XYZ
  // would be lost and the file would stay at 8192.
  std::string batch = write_record(0, std::string(4096, 'a')) + write_record(4096, std::string(4096, 'b')) +
                      write_record(10, "XYZ") + truncate_record(6000);
  auto written = route(request("/db/Darvo/darvo1.db", "op=write", batch));
  ASSERT_EQ(written.status, 200) << written.body;
  auto& headers = written.headers;
  // A read answered from a cache could return bytes that a later write has replaced.
  EXPECT_NE(std::find(headers.begin(), headers.end(), std::pair<std::string, std::string>("Cache-Control", "no-store")),
            headers.end());

  EXPECT_EQ(route(request("/db/Darvo/darvo1.db", "op=exists")).body, "1");
  EXPECT_EQ(route(request("/db/Darvo/darvo1.db", "op=size")).body, "6000");
  // Seven bytes from 8: two a's at 8 and 9, XYZ at 10 to 12, two a's at 13 and 14.
  auto head = route(request("/db/Darvo/darvo1.db", "op=read&offset=8&length=7"));
  EXPECT_EQ(head.body, "aaXYZaa");
  // Only 10 bytes lie between 5990 and the size of 6000, and they are past 4096, where the b's
  // begin.
  auto tail = route(request("/db/Darvo/darvo1.db", "op=read&offset=5990&length=100"));
  EXPECT_EQ(tail.body, std::string(10, 'b'));  // short at the end
  // Several ranges in one request, in the order asked, each with its count and short at the end.
  auto ranges = route(
      request("/db/Darvo/darvo1.db", "op=readv", range_record(5990, 100) + range_record(8, 7) + range_record(9000, 8)));
  ASSERT_EQ(ranges.status, 200) << ranges.body;
  // The range at 9000 starts beyond the size of 6000 and still gets its count, 0. Without it a
  // caller could not tell which bytes belong to which range.
  EXPECT_EQ(ranges.body, count_prefix(10) + std::string(10, 'b') + count_prefix(7) + "aaXYZaa" + count_prefix(0));
  EXPECT_EQ(std::filesystem::file_size(root.path / "Darvo" / "darvo1.db"), 6000u);

  EXPECT_EQ(route(request("/db/Darvo/darvo1.db-journal", "op=write", write_record(0, "j"))).status, 200);
  EXPECT_EQ(route(request("/db/Darvo/darvo1.db-journal", "op=delete")).status, 200);
  EXPECT_FALSE(std::filesystem::exists(root.path / "Darvo" / "darvo1.db-journal"));
  EXPECT_EQ(route(request("/db/Darvo/missing", "op=read&offset=0&length=10")).body, "");

  // The log grows a whole chunk of zeros ahead of its last commit, so the next
  // commits overwrite instead of lengthening it.
  const auto wal = root.path / "Darvo" / "darvo1.db-wal";
  // The first write ends at 32 and makes the file 1 MiB. The second starts 8 bytes before 1 MiB
  // and ends 8 past it, so the file grows to 2 MiB. The third falls inside what is there and
  // leaves the size alone.
  for (auto [offset, bytes, size] :
       {std::tuple{0u, 32u, 1u << 20}, std::tuple{(1u << 20) - 8, 16u, 2u << 20}, std::tuple{100u, 8u, 2u << 20}}) {
    auto r = route(request("/db/Darvo/darvo1.db-wal", "op=write", write_record(offset, std::string(bytes, 'w'))));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(std::filesystem::file_size(wal), size) << offset;
  }
  // Bytes 28 to 31 are the end of the first 32 w's, and 32 to 35 are zeros filled in ahead. The
  // expected string is given its length because it would otherwise stop at the first zero byte.
  auto log = route(request("/db/Darvo/darvo1.db-wal", "op=read&offset=28&length=8")).body;
  EXPECT_EQ(log, std::string("wwww\0\0\0\0", 8));
}

// What a hostile page or a link planted in the data folder could try: each is
// refused, and nothing outside the store's folder is read, written or created.
TEST(DbFileRoute, RefusesEverythingBeyondTheStoresOwnFolder) {
  TempDir root("morvel-db");
  // One level below the temporary folder, so that `outside` and `elsewhere` lie beyond it. Each
  // holds six known bytes that the loop checks again after every case.
  const auto data = root.path / "data";
  std::filesystem::create_directories(data / "webview");
  std::ofstream(root.path / "outside") << "secret";
  std::filesystem::create_directories(root.path / "elsewhere");
  std::ofstream(root.path / "elsewhere" / "darvo1.db") << "secret";

  struct Case {
    std::string why;
    std::function<void()> plant;  // prepares the data folder; the store folder starts afresh
    SchemeRequest req;
    int status;
  };
  const auto store = data / "Darvo";
  // Optional so that the loop can replace it. emplace destroys the old Route first, which ends its
  // connections, and then builds one over the folder as just planted.
  std::optional<Route> route;
  std::string token;
  const auto request = [&](std::string path, std::string query, std::string body = {}) {
    // The token is filled in when the case runs, on a route of its own.
    return ::request(std::move(path), std::move(query), std::move(body), "@");
  };
  auto huge_body = request("/db/Darvo/darvo1.db", "op=write");
  // The body is asked for with a limit, and no value means that it is longer than that. Limits up
  // to kMaxBatchBytes get no value, which must become a 413; a handler that allowed more would be
  // given a body and answer something else.
  huge_body.read_body = [](std::size_t limit) -> std::optional<std::string> {
    if (limit < kMaxBatchBytes + 1) return std::nullopt;  // the reader's own cap
    return std::string("never");
  };
  // Gives back a function, so the link is made only when its case runs; made here, it would be
  // gone after the loop's clearing. The paths are captured by copy because the parameters are gone
  // by then.
  const auto link = [](std::filesystem::path target, std::filesystem::path at) {
    return [=] { std::filesystem::create_symlink(target, at); };
  };
  // A hard link looks like any regular file, so a check for symbolic links would miss it. Only the
  // link count, 2 instead of 1, shows that the file has another name.
  const auto hard_link = [&](std::filesystem::path target) {
    return [=] {
      std::filesystem::create_directories(store);
      std::filesystem::create_hard_link(target, store / "darvo1.db");
    };
  };
  const auto nothing = [] {};
  const auto real_folder = [&] { std::filesystem::create_directories(store); };
  // Something planted in the place of the store or its file gives 500, while a store by another
  // name gives 403 whether it exists or not. The file cap is itself out of bounds: two bytes at
  // kMaxFileBytes - 2 end exactly on it and are refused with 400, as is truncating to it.
  Case cases[] = {
      {"symlinked store folder, read", link(root.path / "elsewhere", store),
       request("/db/Darvo/darvo1.db", "op=read&offset=0&length=6"), 500},
      {"symlinked store folder, write", link(root.path / "elsewhere", store),
       request("/db/Darvo/darvo1.db", "op=write", write_record(0, "x")), 500},
      {"symlinked store folder, size", link(root.path / "elsewhere", store), request("/db/Darvo/darvo1.db", "op=size"),
       500},
      {"symlinked store folder, delete", link(root.path / "elsewhere", store),
       request("/db/Darvo/darvo1.db", "op=delete"), 500},
      {"symlinked file, read",
       [&] {
         // The folder has to be a real one here, so that the refusal is owed to the linked file
         // and not to the folder.
         real_folder();
         link(root.path / "outside", store / "darvo1.db")();
       },
       request("/db/Darvo/darvo1.db", "op=read&offset=0&length=6"), 500},
      {"symlinked file, write",
       [&] {
         real_folder();
         link(root.path / "outside", store / "darvo1.db")();
       },
       request("/db/Darvo/darvo1.db", "op=write", write_record(0, "x")), 500},
      {"symlinked file to a missing target, write",
       [&] {
         real_folder();
         // The target does not exist, so an open that follows links and creates files would make
         // `created` outside the store, which the loop looks for.
         link(root.path / "created", store / "darvo1.db")();
       },
       request("/db/Darvo/darvo1.db", "op=write", write_record(0, "x")), 500},
      {"hard-linked file, read", hard_link(root.path / "outside"),
       request("/db/Darvo/darvo1.db", "op=read&offset=0&length=6"), 500},
      {"hard-linked file, write", hard_link(root.path / "outside"),
       request("/db/Darvo/darvo1.db", "op=write", write_record(0, "x")), 500},
      {"hard-linked file, truncate", hard_link(root.path / "outside"),
       request("/db/Darvo/darvo1.db", "op=write", truncate_record(0)), 500},
      {"hard-linked file, size", hard_link(root.path / "outside"), request("/db/Darvo/darvo1.db", "op=size"), 500},
      {"hard-linked file, exists", hard_link(root.path / "outside"), request("/db/Darvo/darvo1.db", "op=exists"), 500},
      {"a pipe in the file's place, read",
       [&] {
         real_folder();
         // Opening a pipe for reading normally waits for a writer, and there is none, so an
         // ordinary open would hang the test instead of failing it.
         mkfifo((store / "darvo1.db").c_str(), 0600);
       },
       request("/db/Darvo/darvo1.db", "op=read&offset=0&length=6"), 500},
      {"the web view's folder", nothing, request("/db/webview/darvo1.db", "op=write", write_record(0, "x")), 403},
      {"a new folder", nothing, request("/db/Other/darvo1.db", "op=write", write_record(0, "x")), 403},
      {"a link beside the store", link("/etc", data / "etc"), request("/db/etc/passwd", "op=read&offset=0&length=6"),
       403},
      {"read offset beyond the cap", nothing,
       request("/db/Darvo/darvo1.db", "op=read&offset=" + std::to_string(kMaxFileBytes + 1) + "&length=1"), 400},
      {"write offset beyond the cap", nothing,
       request("/db/Darvo/darvo1.db", "op=write", write_record(std::uint64_t{1} << 40, "x")), 400},
      {"write reaching past the cap", nothing,
       request("/db/Darvo/darvo1.db", "op=write", write_record(kMaxFileBytes - 1, "xy")), 400},
      {"truncate beyond the cap", nothing,
       request("/db/Darvo/darvo1.db", "op=write", truncate_record(kMaxFileBytes + 1)), 400},
      {"truncate to exactly the cap", nothing,
       request("/db/Darvo/darvo1.db", "op=write", truncate_record(kMaxFileBytes)), 400},
      {"write ending exactly at the cap", nothing,
       request("/db/Darvo/darvo1.db", "op=write", write_record(kMaxFileBytes - 2, "xy")), 400},
      {"body beyond the cap", nothing, huge_body, 413},
  };
  for (auto& c : cases) {
    // remove_all deletes a symbolic link itself and does not follow it, so `elsewhere` and the
    // system folder behind the planted links are left alone.
    std::filesystem::remove_all(store);
    std::filesystem::remove_all(data / "etc");
    c.plant();
    route.emplace(data);
    token = route->connect();
    // The cases were built before there was a token, so the live one goes in here wherever "@"
    // holds its place.
    for (auto& [name, value] : c.req.headers)
      if (value == "@") value = token;
    auto response = (*route)(c.req);
    EXPECT_EQ(response.status, c.status) << c.why << ": " << response.body;
    EXPECT_NE(response.body, "secret") << c.why;
    // A space is taken as the sign of a sentence; an empty body or a bare word would fail.
    EXPECT_NE(response.body.find_first_of(' '), std::string::npos) << c.why << ": the error says why";
    // Nothing changed outside the store's folder.
    EXPECT_EQ(std::filesystem::file_size(root.path / "outside"), 6u) << c.why;
    std::string outside;
    std::ifstream(root.path / "outside") >> outside;
    EXPECT_EQ(outside, "secret") << c.why;
    EXPECT_EQ(std::filesystem::file_size(root.path / "elsewhere" / "darvo1.db"), 6u) << c.why;
    EXPECT_FALSE(std::filesystem::exists(root.path / "created")) << c.why;
    EXPECT_FALSE(std::filesystem::exists(data / "Other")) << c.why;
    EXPECT_TRUE(std::filesystem::is_empty(data / "webview")) << c.why;
    // Passes over whatever the case planted itself: links, pipes and files with a second name.
    // What is left is a file made by a refused call, which may exist but must hold no bytes.
    if (!std::filesystem::is_symlink(store) && std::filesystem::exists(store / "darvo1.db") &&
        !std::filesystem::is_symlink(store / "darvo1.db") && std::filesystem::is_regular_file(store / "darvo1.db") &&
        std::filesystem::hard_link_count(store / "darvo1.db") == 1) {
      EXPECT_EQ(std::filesystem::file_size(store / "darvo1.db"), 0u) << c.why;
    }
  }
  std::filesystem::remove_all(store);
}

namespace {

// Another process holding SQLite's lock bytes with ordinary POSIX locks, as
// the sqlite3 program does, until the object goes away.
class OtherProcessLock {
 public:
  // A process's own POSIX locks never conflict with each other, so a forked child has to hold
  // these. Two pipes keep the two in step: the child writes one byte to `ready` once it has tried
  // its locks, then waits on `release` until the parent closes its end.
  OtherProcessLock(const std::filesystem::path& file, std::vector<std::pair<short, std::pair<off_t, off_t>>> locks) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child has a copy of this write end too. Left open, it would keep the child's own read
      // below from ever seeing the end of the pipe.
      close(release[1]);
      close(ready[0]);
      int fd = open(file.c_str(), O_RDWR);
      char ok = 1;
      for (auto& [type, range] : locks) {
        struct flock l {};
        l.l_type = type;
        l.l_whence = SEEK_SET;
        l.l_start = range.first;
        l.l_len = range.second;
        // F_SETLK fails at once instead of waiting. One failure is enough to report 0, which makes
        // held() false in the parent.
        if (fcntl(fd, F_SETLK, &l) != 0) ok = 0;
      }
      (void)!write(ready[1], &ok, 1);
      // Nothing is written to `release`, so the read that follows holds the child, and its locks,
      // until the parent's end is closed.
      char c;
      (void)!read(release[0], &c, 1);
      // _exit skips the exit handlers and unflushed output inherited from the parent. The end of
      // the process also drops its locks.
      _exit(0);
    }
    // With its own copy of this end closed, the parent sees the end of the pipe if the child dies
    // before reporting, and held_ becomes false instead of the read waiting forever.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 0;
    held_ = read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
  }
  // Closing the pipe wakes the child, and waiting for it makes sure that the locks are gone and no
  // zombie is left on return. If the pipes or the fork failed, pid_ is -1 and there is nothing to
  // end.
  ~OtherProcessLock() {
    if (pid_ <= 0) return;
    close(release_);
    waitpid(pid_, nullptr, 0);
  }
  // Has to be asserted before the locks are relied on: it is false if the pipes, the fork or one
  // of the locks failed, and the case would then run without its full opposition.
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// SQLite's lock bytes begin at 1 GiB: the pending byte, the reserved byte, then 510 shared ones. A
// reader takes a read lock in the shared range, and a writer a write lock on all of it.
constexpr off_t kPending = 0x40000000, kReserved = kPending + 1, kShared = kPending + 2, kSharedSize = 510;

// Error output is joined to the rest so that callers can search it for "locked". Path and SQL
// stand in single quotes for the shell, so neither may contain one. A statement that succeeds
// silently gives an empty string.
std::string sqlite_cli(const std::filesystem::path& db, const std::string& flags, const std::string& sql) {
  std::string command = "sqlite3 " + flags + " '" + db.string() + "' '" + sql + "' 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

}  // namespace

// The program's locks and another SQLite program's POSIX locks on the same
// bytes keep each other out, as two SQLite programs would.
TEST(DbFileLocks, FollowSqlitesOwnLockingAgainstAnotherProcess) {
  using morvel::dbfile::LockLevel;
  struct Case {
    std::string other;
    std::vector<std::pair<short, std::pair<off_t, off_t>>> holds;
    bool reserved_seen;
    LockLevel reached;  // how far the program gets going up from none to exclusive
  };
  // A reader lets the program through shared and reserved and stops it at exclusive, which leaves
  // it at pending. Another's reserved lock still admits readers, so the program stops at shared,
  // and a pending or exclusive one admits nobody new. The writer's 2 bytes from kPending cover the
  // reserved byte too, so reserved is seen there but not with the pending byte alone.
  Case cases[] = {
      {"nothing", {}, false, LockLevel::Exclusive},
      {"a reader", {{F_RDLCK, {kShared, kSharedSize}}}, false, LockLevel::Pending},
      {"a reader about to write",
       {{F_RDLCK, {kShared, kSharedSize}}, {F_WRLCK, {kReserved, 1}}},
       true,
       LockLevel::Shared},
      {"a writer waiting for readers",
       {{F_RDLCK, {kShared, kSharedSize}}, {F_WRLCK, {kPending, 1}}},
       false,
       LockLevel::None},
      {"a writer", {{F_WRLCK, {kPending, 2}}, {F_WRLCK, {kShared, kSharedSize}}}, true, LockLevel::None},
  };
  for (const auto& c : cases) {
    TempDir root("morvel-db");
    DbFiles files(root.path.string(), "Darvo");
    const auto me = *files.connect("main");
    // The file must exist before the child starts, because the child opens it without creating it.
    ASSERT_TRUE(files.apply(me, "darvo1.db", {morvel::dbfile::WriteOp{0, "x"}}).ok());
    OtherProcessLock other(root.path / "Darvo" / "darvo1.db", c.holds);
    ASSERT_TRUE(other.held()) << c.other;
    EXPECT_EQ(files.reserved(me, "darvo1.db").value(), c.reserved_seen) << c.other;
    LockLevel reached = LockLevel::None;
    for (auto step : {LockLevel::Shared, LockLevel::Reserved, LockLevel::Exclusive}) {
      auto r = files.lock(me, "darvo1.db", step);
      // Being refused by another's lock is still an ok result, only with a value other than Taken;
      // an error here means that the call itself failed.
      ASSERT_TRUE(r.ok()) << c.other << ": " << r.error();
      if (r.value() != DbFiles::Lock::Taken) {
        // A refused exclusive lock keeps the pending byte, as SQLite's does.
        if (step == LockLevel::Exclusive) reached = LockLevel::Pending;
        break;
      }
      reached = step;
    }
    EXPECT_EQ(static_cast<int>(reached), static_cast<int>(c.reached)) << c.other;
    // Letting go has to work from whatever level was reached, none included.
    EXPECT_TRUE(files.unlock(me, "darvo1.db", LockLevel::None).ok()) << c.other;
  }
}

// The sqlite3 program, read-write or read-only, finds the database locked while
// the program holds it (also after the program's own reads and writes, which
// must not drop the lock), and opens it again once the program lets go.
TEST(DbFileLocks, TheSqliteProgramSeesTheDatabaseLocked) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 program";
  using morvel::dbfile::LockLevel;
  TempDir root("morvel-db");
  // The sqlite3 program creates a database file but not the folder it goes in.
  std::filesystem::create_directories(root.path / "Darvo");
  const auto db = root.path / "Darvo" / "darvo1.db";
  ASSERT_EQ(sqlite_cli(db, "", "create table t (x); insert into t values (1);"), "");
  DbFiles files(root.path.string(), "Darvo");
  const auto me = *files.connect("main");
  ASSERT_EQ(files.lock(me, "darvo1.db", LockLevel::Shared).value(), DbFiles::Lock::Taken);
  // Asks for exclusive straight from shared, without the reserved step that the test above takes
  // in between.
  ASSERT_EQ(files.lock(me, "darvo1.db", LockLevel::Exclusive).value(), DbFiles::Lock::Taken);
  // When a process closes any descriptor of a file, POSIX drops all its ordinary locks on that
  // file. A read that opened and closed the database by itself could lose them in that way, and
  // the program below would then get in.
  ASSERT_TRUE(files.read(me, "darvo1.db", 0, 100).ok());
  ASSERT_TRUE(files.apply(me, "darvo1.db-wal", {morvel::dbfile::WriteOp{0, "w"}}).ok());
  ASSERT_TRUE(files.remove(me, "darvo1.db-wal").ok());
  for (std::string flags : {"", "-readonly"}) {
    EXPECT_NE(sqlite_cli(db, flags, "select count(*) from t;").find("locked"), std::string::npos) << flags;
  }
  EXPECT_NE(sqlite_cli(db, "", "insert into t values (2);").find("locked"), std::string::npos);
  // Back at shared, others may read, and the query finds the one row. Only at none does the insert
  // below go through and make the count 2.
  ASSERT_TRUE(files.unlock(me, "darvo1.db", LockLevel::Shared).ok());
  EXPECT_EQ(sqlite_cli(db, "-readonly", "select count(*) from t;"), "1\n");
  ASSERT_TRUE(files.unlock(me, "darvo1.db", LockLevel::None).ok());
  EXPECT_EQ(sqlite_cli(db, "", "insert into t values (2); select count(*) from t;"), "2\n");
}

// Two workers on one database: the store's and another of the page. The other
// one's calls, with its own connection or none, neither take nor release the
// store's locks, so the sqlite3 program stays locked out.
TEST(DbFileLocks, ARequesterNeitherTakesNorReleasesAnothersLocks) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 program";
  TempDir root("morvel-db");
  std::filesystem::create_directories(root.path / "Darvo");
  const auto db = root.path / "Darvo" / "darvo1.db";
  ASSERT_EQ(sqlite_cli(db, "", "create table t (x); insert into t values (1);"), "");
  Route route(root.path);
  const auto store = route.connect();
  // The levels run from 0 for none over 1 shared, 2 reserved and 3 pending to 4 exclusive. The
  // answer is "ok" for a lock taken and "busy" for one that another holder prevents.
  ASSERT_EQ(route.as(store, "darvo1.db", "op=lock&level=1").body, "ok");
  ASSERT_EQ(route.as(store, "darvo1.db", "op=lock&level=4").body, "ok");

  const auto other = route.connect();
  struct Call {
    std::string connection;
    std::string query;
    int status;
    std::string body;  // its start
  };
  // The other worker holds nothing, so shared is "busy" against the store's exclusive lock, and
  // asking for reserved or exclusive without holding shared is an error. Its unlocks answer "ok"
  // but may change only its own state, and calls without a live token get 403.
  const Call calls[] = {
      {other, "op=lock&level=1", 200, "busy"},        {other, "op=lock&level=4", 500, "cannot lock"},
      {other, "op=unlock&level=0", 200, "ok"},        {other, "op=unlock&level=1", 200, "ok"},
      {other, "op=lock&level=2", 500, "cannot lock"}, {"", "op=unlock&level=0", 403, "forbidden"},
      {"", "op=lock&level=1", 403, "forbidden"},      {std::string(32, '0'), "op=unlock&level=0", 403, "forbidden"},
  };
  for (const auto& c : calls) {
    auto response = route.as(c.connection, "darvo1.db", c.query);
    EXPECT_EQ(response.status, c.status) << c.connection << " " << c.query << ": " << response.body;
    EXPECT_TRUE(response.body.starts_with(c.body)) << c.query << ": " << response.body;
  }
  for (std::string flags : {"", "-readonly"})
    EXPECT_NE(sqlite_cli(db, flags, "select count(*) from t;").find("locked"), std::string::npos) << flags;

  // The store's worker goes on as before, and lets go when it says so.
  EXPECT_EQ(route.as(store, "darvo1.db", "op=read&offset=0&length=16").body, "SQLite format 3\0"s);
  ASSERT_EQ(route.as(store, "darvo1.db", "op=unlock&level=0").body, "ok");
  EXPECT_EQ(sqlite_cli(db, "-readonly", "select count(*) from t;"), "1\n");
}

// A requester that goes away (its worker ended, its page reloaded) takes its
// locks with it; the others keep theirs, and its name is good for nothing after.
TEST(DbFileLocks, ARequesterThatGoesAwayReleasesItsOwn) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 program";
  TempDir root("morvel-db");
  std::filesystem::create_directories(root.path / "Darvo");
  const auto db = root.path / "Darvo" / "darvo1.db";
  const auto log = root.path / "Darvo" / "other.db";
  ASSERT_EQ(sqlite_cli(db, "", "create table t (x);"), "");
  ASSERT_EQ(sqlite_cli(log, "", "create table u (y);"), "");
  Route route(root.path);
  // Connected first, so this is index 0 for end() below, and `staying` is index 1.
  const auto gone = route.connect();
  const auto staying = route.connect();
  ASSERT_EQ(route.as(gone, "darvo1.db", "op=lock&level=1").body, "ok");
  ASSERT_EQ(route.as(gone, "darvo1.db", "op=lock&level=4").body, "ok");
  ASSERT_EQ(route.as(staying, "other.db", "op=lock&level=1").body, "ok");
  ASSERT_EQ(route.as(staying, "other.db", "op=lock&level=4").body, "ok");
  // Both connections live in one process, where ordinary POSIX locks do not conflict, so something
  // beyond those has to keep them apart.
  ASSERT_EQ(route.as(staying, "darvo1.db", "op=lock&level=1").body, "busy");

  route.end(0);
  // The token is dead once its end has run, so a late call cannot act on locks that others may
  // take from now on.
  EXPECT_EQ(route.as(gone, "darvo1.db", "op=unlock&level=0").status, 403);
  EXPECT_EQ(sqlite_cli(db, "", "insert into t values (1); select count(*) from t;"), "1\n");
  EXPECT_NE(sqlite_cli(log, "-readonly", "select count(*) from u;").find("locked"), std::string::npos);
  // The file is anyone's again, another requester's too.
  EXPECT_EQ(route.as(staying, "darvo1.db", "op=lock&level=1").body, "ok");
  EXPECT_EQ(route.as(staying, "darvo1.db", "op=lock&level=4").body, "ok");
  EXPECT_NE(sqlite_cli(db, "-readonly", "select count(*) from t;").find("locked"), std::string::npos);
  // This connection now holds exclusive locks on two databases, and its end has to release both.
  route.end(1);
  EXPECT_EQ(sqlite_cli(log, "-readonly", "select count(*) from u;"), "0\n");
  EXPECT_EQ(sqlite_cli(db, "-readonly", "select count(*) from t;"), "1\n");
}

// A lock names a file SQLite already made; on any other name it is refused and
// makes nothing. A page holds a bounded number of connections.
TEST(DbFileLocks, LockOnAMissingNameRefusesAndConnectionsAreBounded) {
  TempDir root("morvel-db");
  Route route(root.path);
  const auto me = route.connect();
  ASSERT_EQ(route.as(me, "darvo1.db", "op=write", write_record(0, "x")).status, 200);
  // The write above already made the store's folder, so only the file is missing here, and the
  // refusal passes on the system's own wording for that.
  for (const std::string name : {"darvo1.db-journal", "anything"}) {
    auto response = route.as(me, name, "op=lock&level=1");
    EXPECT_EQ(response.status, 500) << name;
    EXPECT_NE(response.body.find("No such file"), std::string::npos) << response.body;
    EXPECT_FALSE(std::filesystem::exists(root.path / "Darvo" / name)) << name;
  }
  EXPECT_EQ(route.as(me, "darvo1.db", "op=lock&level=1").body, "ok");

  // Starts at 1 because `me` already has a place: the loop fills the window up to kMaxConnections
  // exactly, and the next request is one too many.
  for (std::size_t i = 1; i < morvel::dbfile::kMaxConnections; ++i) route.connect();
  auto refused = route(request("/db/Darvo/", "op=connect"));
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.body.find("too many database connections"), std::string::npos) << refused.body;
  EXPECT_FALSE(refused.held_open);
  auto elsewhere = request("/db/Darvo/", "op=connect");
  // The bound counts each window by itself, so another one still gets a connection while "main" is
  // full.
  elsewhere.window = "print";
  EXPECT_EQ(route(elsewhere).status, 200);
  // An ended connection gives its place back at once, so the next connect() succeeds.
  route.end(3);
  EXPECT_EQ(route.connect().size(), 32u);
}

// Reads asked for at once and never read: past the largest answer, a connection's
// reads are refused until it gives back the receipts of those it has read, so no
// more than that is ever on its way to it. Another connection is not held up nor
// frees it with its receipt, and a connection that ends owes nothing.
TEST(DbFileRoute, AnswersNotYetReadAreBoundedPerConnection) {
  TempDir root("morvel-db");
  std::filesystem::create_directories(root.path / "Darvo");
  // A quarter of the largest read, so that four ranges reach it together and one answer leaves no
  // room for a second.
  constexpr std::uint32_t kQuarter = morvel::dbfile::kMaxRead / 4;
  {
    std::ofstream file(root.path / "Darvo" / "darvo1.db", std::ios::binary);
    // Writing beyond the end leaves a gap that reads as zeros. The file is 4 * kQuarter + 13 bytes
    // long, so all four ranges are filled and none comes up short.
    file.seekp(std::streamoff{4} * kQuarter + 10);
    file << "end";
  }
  Route route(root.path);
  const auto flooding = route.connect();
  std::string ranges;
  for (std::uint64_t i = 0; i < 4; ++i) ranges += range_record(i * kQuarter, kQuarter);
  // Calls the handler directly, because operator() would give receipts back by itself and here the
  // test decides when. It also keeps the threads below off the receipts map, which has no lock.
  const auto readv = [&](const std::string& connection, std::string receipt = {}) {
    auto r = request("/db/Darvo/darvo1.db", "op=readv", ranges, connection);
    if (!receipt.empty()) r.headers.emplace_back("x-morvel-db-receipt", std::move(receipt));
    return handle_db_request(route.files, route.unread, std::move(r));
  };

  constexpr std::size_t kReads = 24;
  std::mutex mutex;
  std::vector<SchemeResponse> answers;
  std::vector<std::thread> askers;
  for (std::size_t i = 0; i < kReads; ++i)
    askers.emplace_back([&] {
      // Called before the mutex is taken, so that the reads can overlap; the lock guards only the
      // list of answers.
      auto response = readv(flooding);
      std::lock_guard lock(mutex);
      answers.push_back(std::move(response));
    });
  for (auto& asker : askers) asker.join();
  std::map<int, std::size_t> statuses;
  std::string receipt;
  for (const auto& answer : answers) {
    ++statuses[answer.status];
    if (answer.status == 200) {
      // Each range brings a 4-byte count with its bytes, and the receipt follows once at the end.
      EXPECT_EQ(answer.body.size(), 4u * (kQuarter + 4) + kReceiptLength);
      receipt = answer.body.substr(answer.body.size() - kReceiptLength);
    } else {
      EXPECT_NE(answer.body.find("not yet read"), std::string::npos) << answer.body;
    }
  }
  // Whichever thread comes first takes up the whole allowance, and none gives a receipt back, so
  // one read succeeds and the other 23 are refused in any order.
  EXPECT_EQ(statuses, (std::map<int, std::size_t>{{200, 1}, {429, kReads - 1}}));
  EXPECT_LE(route.unread.unread(flooding), kMaxUnread);

  // The store's own worker, on a connection of its own, reads on.
  const auto store = route.connect();
  EXPECT_EQ(route.as(store, "darvo1.db", "op=read&offset=0&length=8").status, 200);
  EXPECT_EQ(readv(flooding, std::string(kReceiptLength, '0')).status, 429) << "a made-up receipt";
  auto others = request("/db/Darvo/darvo1.db", "op=size", {}, store);
  others.headers.emplace_back("x-morvel-db-receipt", receipt);
  // A receipt that is not its own does no harm to this call, which is answered as usual, but it
  // frees nothing for the connection that owes it.
  EXPECT_EQ(handle_db_request(route.files, route.unread, std::move(others)).status, 200);
  EXPECT_EQ(readv(flooding).status, 429) << "its receipt given back by another connection";
  // The receipt comes with the very call that needs the room, so it has to be counted before the
  // new read is measured against the bound.
  auto next = readv(flooding, receipt);
  EXPECT_EQ(next.status, 200) << "its receipt given back, the next read goes through";
  // The read just answered is now the unread one, under a receipt of its own, so the spent one
  // must not free its room.
  EXPECT_EQ(readv(flooding, receipt).status, 429) << "a receipt counts once";

  // Ending the connection clears what it owes, since its receipts can no longer come back. The
  // token is refused with 403 from then on, and no longer with 429.
  route.end(0);
  EXPECT_EQ(route.unread.unread(flooding), 0u);
  EXPECT_EQ(readv(flooding).status, 403);
}

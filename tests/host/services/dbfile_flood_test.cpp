// A page script flooding the database route: bodies it will refuse are never read,
// the one write each connection may have under way is read only up to the largest
// batch the store writes, and the store's own save, on its own connection, is
// answered after at most one call of the flooding connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "services/dbfile/db_route.hpp"
#include "services/dbfile/dbfile_service.hpp"
#include "temp_dir.hpp"

using morvel::shell::SchemeRequest;
using morvel::shell::SchemeResponse;
using morvel::testing::FakeShell;
using morvel::testing::TempDir;

namespace {

constexpr std::size_t kFloodBody = std::size_t{100} << 20;

SchemeRequest request(std::string path, std::string query, std::string connection = {}) {
  SchemeRequest r;
  r.method = "POST";
  r.path = std::move(path);
  r.query = std::move(query);
  r.headers = {{"origin", "morvel-app://localhost"}, {"x-morvel-db", "1"}};
  if (!connection.empty()) r.headers.emplace_back("x-morvel-db-connection", std::move(connection));
  r.window = "main";
  return r;
}

// One write record of `bytes` at offset 0.
std::string batch_of(const std::string& bytes) {
  std::string r(1, '\1');
  for (int i = 0; i < 8; ++i) r += '\0';
  for (int i = 0; i < 4; ++i) r += static_cast<char>((bytes.size() >> (8 * i)) & 0xff);
  return r + bytes;
}

struct Route {
  TempDir root{"morvel-db-flood"};
  FakeShell shell;
  std::unique_ptr<morvel::shell::Service> service = morvel::dbfile::make_dbfile_service();
  std::mutex mutex;
  std::vector<std::string> answered;  // names of the requests, in the order they were answered
  std::atomic<std::size_t> body_bytes_read{0};
  std::atomic<int> bodies_opened{0};

  Route() {
    shell.data_folder = root.path.string();
    service->setup(shell);
  }
  std::future<SchemeResponse> send(std::string name, SchemeRequest r) {
    auto promise = std::make_shared<std::promise<SchemeResponse>>();
    auto future = promise->get_future();
    shell.routes.at("/db/")(std::move(r), [this, name = std::move(name), promise](SchemeResponse response) {
      {
        std::lock_guard lock(mutex);
        answered.push_back(name);
      }
      promise->set_value(std::move(response));
    });
    return future;
  }
  std::string connect() {
    auto response = send("connect", request("/db/Darvo/", "op=connect")).get();
    EXPECT_EQ(response.status, 200) << response.body;
    return response.body;
  }
  // A page's 100 MiB body, made as it is read; counts what the route reads of it.
  SchemeRequest flood(std::string query, std::string connection, std::function<void()> while_read = {}) {
    auto r = request("/db/Darvo/flood.db", std::move(query), std::move(connection));
    r.read_body = [this, while_read](std::size_t limit) -> std::optional<std::string> {
      ++bodies_opened;
      if (while_read) while_read();
      body_bytes_read += std::min(limit + 1, kFloodBody);
      return std::nullopt;  // more than the limit
    };
    return r;
  }
};

}  // namespace

TEST(DbFileFlood, BodiesToBeRefusedAreNeverReadAndTheWriteUnderWayIsReadOnlyToTheLimit) {
  Route route;
  const auto flooding = route.connect();

  // The first write is read only once every other request is in, so that its answer
  // cannot free the connection for a later one however the threads are scheduled.
  std::promise<void> all_sent;
  auto sent = all_sent.get_future().share();
  std::vector<std::future<SchemeResponse>> writes;
  writes.push_back(route.send("write", route.flood("op=write", flooding, [sent] { sent.wait(); })));
  for (int i = 1; i < 16; ++i) writes.push_back(route.send("write", route.flood("op=write", flooding)));
  for (int i = 0; i < 16; ++i) writes.push_back(route.send("stranger", route.flood("op=write", "")));
  for (int i = 0; i < 16; ++i) writes.push_back(route.send("made up", route.flood("op=write", std::string(32, 'a'))));
  all_sent.set_value();
  std::map<int, int> statuses;
  for (auto& write : writes) {
    auto response = write.get();
    ++statuses[response.status];
    if (response.status == 429) {
      EXPECT_NE(response.body.find("already under way"), std::string::npos) << response.body;
    }
  }
  // The one write taken on was too large; the others waited for nothing.
  EXPECT_EQ(statuses, (std::map<int, int>{{403, 32}, {413, 1}, {429, 15}}));
  EXPECT_EQ(route.bodies_opened, 1);
  EXPECT_LE(route.body_bytes_read, (std::size_t{64} << 20) + 1);

  // Its write answered, the connection may write again.
  auto again = route.send("again", request("/db/Darvo/flood.db", "op=write", flooding));
  EXPECT_EQ(again.get().status, 200);
}

TEST(DbFileFlood, TheStoresSaveIsAnsweredAfterAtMostOneCallOfTheFlood) {
  Route route;
  const auto store = route.connect();
  const auto flooding = route.connect();

  // The flooding connection's write holds the file thread while more of its calls queue up.
  std::promise<void> reading, release;
  auto released = release.get_future().share();
  auto held = route.send("flood write", route.flood("op=write", flooding, [&, released] {
    reading.set_value();
    released.wait();
  }));
  reading.get_future().wait();
  std::vector<std::future<SchemeResponse>> queued;
  for (int i = 0; i < 40; ++i)
    queued.push_back(route.send("flood size", request("/db/Darvo/flood.db", "op=size", flooding)));
  auto save = route.send("store save", [&] {
    auto r = request("/db/Darvo/darvo1.db", "op=write", store);
    r.body = batch_of("the store's own page");
    return r;
  }());
  release.set_value();

  EXPECT_EQ(save.get().status, 200);
  EXPECT_EQ(held.get().status, 413);
  for (auto& call : queued) EXPECT_EQ(call.get().status, 200);
  std::lock_guard lock(route.mutex);
  const auto at = std::find(route.answered.begin(), route.answered.end(), "store save") - route.answered.begin();
  // connect, connect, the held write, at most one queued call of the flood, then the save.
  EXPECT_LE(at, 4) << "the save waited behind " << at - 3 << " calls of the flood";
}

// The largest write the route takes is 64 MiB (67,108,864 bytes of body): the store's
// largest batch with room to spare, and no more held per connection.
TEST(DbFileFlood, AWriteBodyOf64MiBIsTakenAndOneByteMoreRefused) {
  constexpr std::size_t kLimit = 67'108'864;
  constexpr std::size_t kRecordHead = 13;
  struct Case {
    std::size_t body;
    int status;
  };
  for (const Case c : {Case{kLimit, 200}, Case{kLimit + 1, 413}}) {
    SCOPED_TRACE(c.body);
    Route route;
    const auto connection = route.connect();
    auto r = request("/db/Darvo/big.db", "op=write", connection);
    r.body = batch_of(std::string(c.body - kRecordHead, 'x'));
    ASSERT_EQ(r.body.size(), c.body);
    auto response = route.send("write", std::move(r)).get();
    EXPECT_EQ(response.status, c.status) << response.body.substr(0, 200);
    auto size = route.send("size", request("/db/Darvo/big.db", "op=size", connection)).get();
    EXPECT_EQ(size.body, c.status == 200 ? std::to_string(c.body - kRecordHead) : "0");
  }
}

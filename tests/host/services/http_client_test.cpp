// The HTTP service's requests against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "scripted_server.hpp"
#include "services/http/client.hpp"

using namespace morvel::http;
using morvel::Outcome;
using morvel::testing::Exchange;
using morvel::testing::plain_response;
using morvel::testing::ScriptedServer;
using morvel::testing::SeenRequest;
using namespace std::chrono_literals;

namespace {

// Runs a posted function at once, on whichever thread posts it. These tests have no main loop to
// post to, so a client's reply may run on another thread than the test's, and the helpers below
// hand results over through promises.
Post run_inline = [](std::function<void()> f) { f(); };

// Turns a call that answers through a callback into one that blocks. The promise is shared because
// the callback may be copied and may outlive this frame, while a promise itself can only be moved.
// The callback must run once: a second set_value would throw.
template <class T, class Call>
T await(Call call) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  call([promise](T value) { promise->set_value(std::move(value)); });
  if (future.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "no answer within 10 s";
    // There is no T to return without an answer, so the whole test program ends here instead of
    // blocking for good in future.get().
    std::abort();
  }
  return future.get();
}

Outcome<SentResponse> send(Client& client, ResourceId id) {
  // Capturing by reference is enough, since await runs this lambda before it returns. Only the
  // reply callback lives on.
  return await<Outcome<SentResponse>>([&](auto reply) { client.send(id, reply); });
}

Outcome<BodyChunk> read(Client& client, ResourceId body) {
  return await<Outcome<BodyChunk>>([&](auto reply) { client.read_body(body, reply); });
}

// Reads to the end; every piece but the last must be unmarked and non-empty.
std::string read_all(Client& client, ResourceId body, int* pieces = nullptr) {
  std::string all;
  // n counts reads, not pieces with data: a body that arrives in three pieces gives 4, because the
  // end takes a read of its own.
  for (int n = 1;; ++n) {
    auto chunk = read(client, body);
    EXPECT_TRUE(chunk.ok()) << chunk.error();
    // A failed read gives back what came so far, so a caller that compares the body normally fails
    // too, beside the failure recorded above.
    if (!chunk.ok()) return all;
    if (chunk.value().end) {
      EXPECT_TRUE(chunk.value().bytes.empty());
      if (pieces) *pieces = n;
      return all;
    }
    EXPECT_FALSE(chunk.value().bytes.empty());
    all.append(chunk.value().bytes.begin(), chunk.value().bytes.end());
  }
}

RequestSpec get(const std::string& url) { return RequestSpec{"GET", url, {}, std::nullopt}; }

// Frames one piece for chunked transfer encoding: its length in hex, a line break, the bytes, a
// line break. 1000 bytes start with "3e8", 700,000 with "aae60". The piece must not be empty,
// because a chunk of length 0 ends the body.
std::string chunked(const std::string& piece) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
  return size + piece + "\r\n";
}

}  // namespace

TEST(HttpClient, StreamsTheBodyInOrderAndMarksTheEnd) {
  ScriptedServer server;
  std::string expected;
  // Each third has its own letter, so pieces that are swapped, lost or repeated change the text.
  for (int i = 0; i < 3; ++i) expected += std::string(700'000, static_cast<char>('a' + i));
  server.route("/chunks", [&](const SeenRequest&, Exchange& ex) {
    ex.write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\nX-Kind: stream\r\n\r\n");
    for (int i = 0; i < 3; ++i) {
      ex.write(chunked(expected.substr(i * 700'000, 700'000)));
      // The pauses spread the body over time, so the client has to stream it and cannot count on
      // finding it whole.
      std::this_thread::sleep_for(20ms);
    }
    // The chunk of length zero is what tells the client that the body is complete.
    ex.write("0\r\n\r\n");
  });
  Client client({}, run_inline);
  auto id = client.fetch(get(server.url("/chunks")));
  ASSERT_TRUE(id.ok()) << id.error();
  auto sent = send(client, id.value());
  ASSERT_TRUE(sent.ok()) << sent.error();
  EXPECT_EQ(sent.value().head.status, 200);
  EXPECT_EQ(sent.value().head.status_text, "OK");
  EXPECT_EQ(sent.value().head.url, server.url("/chunks"));
  // The pair is compared exactly, so the header's name must arrive in the case the server wrote
  // it.
  EXPECT_NE(std::find(sent.value().head.headers.begin(), sent.value().head.headers.end(),
                      std::pair<std::string, std::string>("X-Kind", "stream")),
            sent.value().head.headers.end());
  // The 2,100,000 bytes are 2,848 more than two pieces of 1 MiB can hold, so three pieces are the
  // fewest possible, and the read that marks the end makes four.
  int pieces = 0;
  EXPECT_EQ(read_all(client, sent.value().body, &pieces), expected);
  EXPECT_GE(pieces, 4);                                // at least three pieces of 1 MiB or less, then the end
  EXPECT_FALSE(read(client, sent.value().body).ok());  // the body is closed after its end
}

TEST(HttpClient, NoContentHasNoBody) {
  ScriptedServer server;
  server.route("/none", [](const SeenRequest&, Exchange& ex) { ex.write(plain_response(204, "No Content", "")); });
  Client client({}, run_inline);
  auto sent = send(client, client.fetch(get(server.url("/none"))).value());
  ASSERT_TRUE(sent.ok()) << sent.error();
  EXPECT_EQ(sent.value().head.status, 204);
  // A response without a body still gives a body id, and its first read is the end. Callers can
  // therefore run the same read loop for every status.
  auto chunk = read(client, sent.value().body);
  ASSERT_TRUE(chunk.ok());
  EXPECT_TRUE(chunk.value().end);
  EXPECT_TRUE(chunk.value().bytes.empty());
}

// Two hops in one send: the POST to /form gets a 303 with a relative address, /moved answers 302
// with a full one, and /final echoes the method and body that reached it. The caller sees only the
// last response.
TEST(HttpClient, FollowsRedirectsAndReportsTheFinalAddress) {
  ScriptedServer server;
  server.route("/form", [&](const SeenRequest&, Exchange& ex) {
    ex.write(plain_response(303, "See Other", "", {"Location: /moved?x=1"}));
  });
  server.route("/moved", [&](const SeenRequest&, Exchange& ex) {
    // The body "old" belongs to a hop and must not reach the reader. If it did, the body compared
    // below would not be just "GET ".
    ex.write(plain_response(302, "Found", "old", {"Location: " + server.url("/final")}));
  });
  server.route("/final", [](const SeenRequest& r, Exchange& ex) {
    ex.write(plain_response(200, "OK", r.method + " " + r.body));
  });
  Client client({}, run_inline);
  RequestSpec post{"POST", server.url("/form"), {{"Content-Type", "text/plain"}, {"X-Note", "kept"}}, Bytes{'h', 'i'}};
  auto sent = send(client, client.fetch(post).value());
  ASSERT_TRUE(sent.ok()) << sent.error();
  EXPECT_EQ(sent.value().head.url, server.url("/final"));
  EXPECT_EQ(read_all(client, sent.value().body), "GET ");  // 303 turns the post into a get
  auto seen = server.seen();
  // The checks below index up to seen[2], so a wrong count has to stop the test here.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, "hi");
  EXPECT_EQ(seen[0].headers["x-note"], "kept");
  EXPECT_EQ(seen[1].target, "/moved?x=1");
  // Content-Type described the body that the 303 dropped, so it goes too, while the caller's own
  // X-Note stays through both hops.
  EXPECT_EQ(seen[2].headers.count("content-type"), 0u);
  EXPECT_EQ(seen[2].headers["x-note"], "kept");
}

TEST(HttpClient, CancellingMidBodyStopsTheTransfer) {
  ScriptedServer server;
  // Set by the server's handler and polled by the test, which run on different threads, hence the
  // atomic.
  std::atomic<bool> client_gone{false};
  server.route("/endless", [&](const SeenRequest&, Exchange& ex) {
    ex.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    // The loop is bounded so that the handler ends by itself, after about 5 s, even if the cancel
    // does nothing. In that case client_gone stays false and the test fails, because only a failed
    // write sets it.
    for (int i = 0; i < 500 && !client_gone; ++i) {
      if (!ex.write(chunked(std::string(1000, 'z')))) client_gone = true;
      std::this_thread::sleep_for(10ms);
    }
  });
  Client client({}, run_inline);
  auto sent = send(client, client.fetch(get(server.url("/endless"))).value());
  ASSERT_TRUE(sent.ok()) << sent.error();
  // Reading one piece first makes sure that the cancel falls in the middle of the body and not
  // before it.
  auto first = read(client, sent.value().body);
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first.value().end);
  ASSERT_TRUE(client.cancel_body(sent.value().body).ok());
  // The server notices the hang-up only when a later write fails, so the flag is polled for a
  // while and not checked once.
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (!client_gone && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(client_gone) << "the server kept sending for 3 s after the cancel";
  // Cancelling forgets the id, so a later read gets the same answer as for an id that never
  // existed.
  EXPECT_EQ(read(client, sent.value().body).error(), "unknown resource id: " + std::to_string(sent.value().body));
}

// What a page leaves behind when it reloads: unread bodies and a request still
// waiting for its head. All of it stops, and nothing of it can be used again.
TEST(HttpClient, CancellingAllEndsEveryTransferOfThePage) {
  ScriptedServer server;
  std::atomic<int> closed{0};
  server.route("/endless", [&](const SeenRequest&, Exchange& ex) {
    ex.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Up to 32 MB per response, of which the test reads nothing, so the transfers are still open
    // when cancel_all comes.
    for (int i = 0; i < 2000; ++i) {
      if (!ex.write(chunked(std::string(16000, 'z')))) break;
    }
    // Reached both after a failed write and after the last one, so a connection counts once
    // however far the handler got.
    if (ex.client_closed_within(5000)) ++closed;
  });
  server.route("/slow", [&](const SeenRequest&, Exchange& ex) {
    if (ex.client_closed_within(5000)) ++closed;
  });
  Client client({}, run_inline);
  std::vector<ResourceId> bodies;
  for (int i = 0; i < 3; ++i) {
    auto sent = send(client, client.fetch(get(server.url("/endless"))).value());
    ASSERT_TRUE(sent.ok()) << sent.error();
    bodies.push_back(sent.value().body);
  }
  auto waiting = client.fetch(get(server.url("/slow"))).value();
  auto head = std::make_shared<std::promise<Outcome<SentResponse>>>();
  // Not sent through the helper above, which would block: this reply is due only once the cancel
  // below has happened. The promise keeps the result until its future is asked for.
  client.send(waiting, [head](Outcome<SentResponse> r) { head->set_value(std::move(r)); });
  // Gives the waiting request time to reach the server. Cancelled before it had connected, it
  // would never be counted, and closed would stop at 3.
  std::this_thread::sleep_for(200ms);

  client.cancel_all();
  auto future = head->get_future();
  ASSERT_EQ(future.wait_for(3s), std::future_status::ready);
  // A pending send is not dropped silently: its callback still runs, with this error, so the
  // caller is not left waiting.
  EXPECT_EQ(future.get().error(), "request cancelled");
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (closed < 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  // Three unread bodies and the one request that was waiting for its head.
  EXPECT_EQ(closed, 4) << "every connection ends";
  for (auto body : bodies) EXPECT_EQ(read(client, body).error(), "unknown resource id: " + std::to_string(body));
  EXPECT_FALSE(client.cancel(waiting).ok());
}

TEST(HttpClient, CancellingBeforeTheHeadFailsTheWait) {
  ScriptedServer server;
  // Sends no head at all and returns once the client hangs up, or after 3 s.
  server.route("/slow", [](const SeenRequest&, Exchange& ex) { ex.client_closed_within(3000); });
  Client client({}, run_inline);
  auto id = client.fetch(get(server.url("/slow"))).value();
  auto promise = std::make_shared<std::promise<Outcome<SentResponse>>>();
  client.send(id, [promise](Outcome<SentResponse> r) { promise->set_value(std::move(r)); });
  // Lets the request get under way, so that the cancel meets a send that is already waiting.
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(client.cancel(id).ok());
  auto future = promise->get_future();
  // The wait is shorter than the 3 s the handler holds the connection, so an answer in time comes
  // from the cancel and not from the server closing.
  ASSERT_EQ(future.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(future.get().error(), "request cancelled");
}

TEST(HttpClient, RefusalsSendNothing) {
  ScriptedServer server;
  server.route("/to-ftp", [](const SeenRequest&, Exchange& ex) {
    ex.write(plain_response(302, "Found", "", {"Location: ftp://x/file"}));
  });
  Client client({}, run_inline);

  auto ftp = client.fetch(get("ftp://x"));
  ASSERT_FALSE(ftp.ok());
  EXPECT_EQ(ftp.error(), "url not allowed on the configured scope: ftp://x");

  // Sent as it stands, this value would end its line and add a header X-B of its own. The error
  // names the header but does not repeat the value.
  auto injected = client.fetch(RequestSpec{"GET", server.url("/x"), {{"X-A", "1\r\nX-B: 2"}}, std::nullopt});
  EXPECT_EQ(injected.error(), "invalid value for header X-A");
  // The same trick in the request line: a method holding a space and a line break would write a
  // whole request line of its own.
  auto bad_method = client.fetch(RequestSpec{"GET /y HTTP/1.1\r\n", server.url("/x"), {}, std::nullopt});
  EXPECT_FALSE(bad_method.ok());
  // Checked before the redirect case below, which does reach the server once.
  EXPECT_TRUE(server.seen().empty());

  // The first address is allowed, so fetch succeeds and the refusal can only come from send, when
  // the redirect's target is known. The one request seen is the first hop.
  auto sent = send(client, client.fetch(get(server.url("/to-ftp"))).value());
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error(), "url not allowed on the configured scope: ftp://x/file");
  EXPECT_EQ(server.seen().size(), 1u);
}

TEST(HttpClient, LimitsFailWithClearErrors) {
  ScriptedServer server;
  server.route("/loop", [&](const SeenRequest&, Exchange& ex) {
    ex.write(plain_response(302, "Found", "", {"Location: /loop"}));
  });
  server.route("/big",
               [](const SeenRequest&, Exchange& ex) { ex.write(plain_response(200, "OK", std::string(5000, 'b'))); });
  server.route("/stall", [](const SeenRequest&, Exchange& ex) {
    // Promises 10 bytes and sends 3, so the client goes on waiting for the other 7.
    ex.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    // Holds the connection open for longer than the idle limit of 500 ms. Closing it would end the
    // transfer early for another reason than the timeout under test.
    ex.client_closed_within(5000);
  });
  Limits limits;
  limits.max_redirects = 3;
  limits.max_body_bytes = 1000;
  limits.idle_timeout = 500ms;
  Client client(limits, run_inline);

  EXPECT_EQ(send(client, client.fetch(get(server.url("/loop"))).value()).error(), "too many redirects (more than 3)");
  // The first request and the three allowed redirects make four. The redirect in the fourth answer
  // is the one refused, so no fifth is sent.
  EXPECT_EQ(server.seen().size(), 4u);

  // The head still arrives, although the body of 5000 bytes is over the limit of 1000: the failure
  // shows in a read, not in send.
  auto big = send(client, client.fetch(get(server.url("/big"))).value());
  ASSERT_TRUE(big.ok());
  Outcome<BodyChunk> last = BodyChunk{};
  while ((last = read(client, big.value().body)).ok() && !last.value().end) {
  }
  EXPECT_EQ(last.error(), "response body is larger than the limit of 1000 bytes");

  auto stalled = send(client, client.fetch(get(server.url("/stall"))).value());
  ASSERT_TRUE(stalled.ok());
  while ((last = read(client, stalled.value().body)).ok() && !last.value().end) {
  }
  ASSERT_FALSE(last.ok());
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(last.error().rfind("request timed out: ", 0), 0u) << last.error();
}

namespace {

// The first failure of a request taken through all three steps, or "" when it
// went through to the end of its body.
std::string first_failure(Client& client, RequestSpec spec) {
  auto id = client.fetch(std::move(spec));
  if (!id.ok()) return id.error();
  auto sent = send(client, id.value());
  if (!sent.ok()) return sent.error();
  for (;;) {
    auto chunk = read(client, sent.value().body);
    if (!chunk.ok()) return chunk.error();
    if (chunk.value().end) return "";
  }
}

// Writes `piece` every 100 ms until the client hangs up (at most a minute).
void trickle(Exchange& ex, const std::string& head, const std::string& piece) {
  if (!ex.write(head)) return;
  // The write is part of the condition, so the first piece follows the head at once and the loop
  // stops at the first write that fails.
  for (int i = 0; i < 600 && ex.write(piece); ++i) std::this_thread::sleep_for(100ms);
}

}  // namespace

// Addresses that a C string would cut, heads that never end or never stop
// growing, bodies that trickle forever: each fails with words that say why, and
// an address with a NUL never reaches the network at all.
TEST(HttpClient, HostileAddressesAndResponsesFailClearly) {
  ScriptedServer server;
  server.route("/to-nul", [](const SeenRequest&, Exchange& ex) {
    ex.write(plain_response(302, "Found", "", {"Location: /nul%00x"}));
  });
  server.route("/to-raw-nul", [](const SeenRequest&, Exchange& ex) {
    // The length is given because a plain C string would end at the NUL: "Location: " is 10
    // characters, "/nul" 4, the NUL and the x one each, 16 in all.
    ex.write(plain_response(302, "Found", "", {std::string("Location: /nul\0x", 16)}));
  });
  server.route("/giant-header", [](const SeenRequest&, Exchange& ex) {
    ex.write("HTTP/1.1 200 OK\r\nX-Big: " + std::string(50 << 20, 'h') + "\r\n\r\n");
  });
  server.route("/many-headers", [](const SeenRequest&, Exchange& ex) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    // No line is long by itself, about 115 bytes, but together they come to some 459,000. Only a
    // limit on the whole head catches this.
    for (int i = 0; i < 4000; ++i) head += "X-Line-" + std::to_string(i) + ": " + std::string(100, 'v') + "\r\n";
    ex.write(head + "\r\n");
  });
  server.route("/trickle-body", [](const SeenRequest&, Exchange& ex) {
    // At one byte every 100 ms the announced length would take almost three hours, and no gap is
    // long enough for the idle limit. Only the total limit ends it.
    trickle(ex, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "b");
  });
  server.route("/trickle-head",
               [](const SeenRequest&, Exchange& ex) { trickle(ex, "HTTP/1.1 200 OK\r\n", "X-Slow: 1\r\n"); });
  // Only the trickles meet the short total limit; on a busy machine a refusal of a
  // huge head could take longer than it, so the rest go through the usual limits.
  Limits limits;
  limits.total_timeout = 1500ms;  // the idle limit stays at a minute: bytes keep coming
  Client trickle_client(limits, run_inline);
  Client client(Limits{}, run_inline);

  const std::string nul_refusal = "invalid url: it holds a NUL character: ";
  struct Case {
    std::string why;
    std::string url;
    std::string error;  // the failure starts with this
    // 0 where the address is refused before anything is sent, 1 where the server's answer is what
    // fails. A refused redirect counts 1 as well, since its target is never asked for.
    std::size_t requests_sent;
  };
  const Case cases[] = {
      {"a raw NUL in the path", server.url("/nul") + std::string(1, '\0') + "x", nul_refusal, 0},
      {"a percent-encoded NUL in the path", server.url("/nul%00x"), nul_refusal, 0},
      {"a percent-encoded NUL in the query", server.url("/page?url=a%00b"), nul_refusal, 0},
      {"a raw NUL in the host", "http://127.0.0.1" + std::string(1, '\0') + ".example/", nul_refusal, 0},
      {"a redirect to an address with an encoded NUL", server.url("/to-nul"), "invalid redirect address: /nul", 1},
      // curl itself refuses a raw NUL anywhere in a head.
      {"a redirect to an address with a raw NUL", server.url("/to-raw-nul"), "request failed: Nul byte in header", 1},
      {"a 50 MB header line", server.url("/giant-header"), "response headers too large", 1},
      {"400 KB of header lines", server.url("/many-headers"), "response headers too large", 1},
      {"a body of one byte every 100 ms", server.url("/trickle-body"), "request timed out: not finished within 1500 ms",
       1},
      {"a head of one line every 100 ms", server.url("/trickle-head"), "request timed out: not finished within 1500 ms",
       1},
  };
  for (const auto& c : cases) {
    // The server's list grows over all cases, so each case is judged by the difference.
    const auto before = server.seen().size();
    // The expected error picks the client: a new case that expects a timeout gets the short total
    // limit without further marking.
    const bool trickles = c.error.starts_with("request timed out");
    const auto error = first_failure(trickles ? trickle_client : client, get(c.url));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.why << ": " << error;
    EXPECT_EQ(server.seen().size() - before, c.requests_sent) << c.why;
    // An address cut at its NUL would show up as a request for /nul. The routes /to-nul and
    // /to-raw-nul do not match, because their "nul" follows a hyphen and not a slash.
    for (const auto& seen : server.seen()) EXPECT_EQ(seen.target.find("/nul"), std::string::npos) << c.why;
  }
}

// A page that opens request after request and reads none: past the cap each
// fetch fails at once and sends nothing; reading or cancelling frees a place.
TEST(HttpClient, OpenTransfersAreCappedPerPage) {
  ScriptedServer server;
  server.route("/endless", [](const SeenRequest&, Exchange& ex) {
    ex.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    for (int i = 0; i < 2000 && ex.write(chunked(std::string(16000, 'z'))); ++i) {
    }
  });
  server.route("/small", [](const SeenRequest&, Exchange& ex) { ex.write(plain_response(200, "OK", "small")); });
  Client client({}, run_inline);
  // Taken from the defaults, which the client above also uses, so the test follows a change of the
  // cap within the range asserted next.
  const std::size_t cap = Limits{}.max_open_transfers;
  ASSERT_GE(cap, 16u);
  ASSERT_LE(cap, 32u);

  std::vector<ResourceId> bodies;
  // Each send waits for its head and leaves the body unread, so after the loop every place is
  // taken by a transfer under way.
  for (std::size_t i = 0; i < cap; ++i) {
    auto sent = send(client, client.fetch(get(server.url("/endless"))).value());
    ASSERT_TRUE(sent.ok()) << sent.error();
    bodies.push_back(sent.value().body);
  }
  for (int i = 0; i < 100; ++i) {
    auto refused = client.fetch(get(server.url("/small")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "too many requests open at once (at most " + std::to_string(cap) + "): read or cancel one first");
  }
  EXPECT_EQ(server.seen().size(), cap) << "a refused fetch sends nothing";

  // A place comes free once the cancelled transfer's thread has ended.
  const auto fetch_when_free = [&](const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      auto id = client.fetch(get(server.url(path)));
      // Any refusal is retried, and after 10 s the last one is returned, so that the caller's
      // assertion can print its error.
      if (id.ok() || std::chrono::steady_clock::now() > deadline) return id;
      std::this_thread::sleep_for(10ms);
    }
  };
  ASSERT_TRUE(client.cancel_body(bodies.back()).ok());
  // The cancelled id leaves the list, while the other cap - 1 bodies stay open. There is thus a
  // single place for the requests below to share.
  bodies.pop_back();
  auto small = fetch_when_free("/small");
  ASSERT_TRUE(small.ok()) << small.error();
  auto sent = send(client, small.value());
  ASSERT_TRUE(sent.ok());
  EXPECT_EQ(read_all(client, sent.value().body), "small");
  // Read to its end, the small body left its place too.
  auto again = fetch_when_free("/small");
  ASSERT_TRUE(again.ok()) << again.error();
  // This one was fetched but never sent, so it is cancelled by its request id and not by a body
  // id.
  ASSERT_TRUE(client.cancel(again.value()).ok());

  // A reload frees every place.
  client.cancel_all();
  // The ids are neither sent nor cancelled, so the loop asks for as many places as the cap allows,
  // which needs all the old transfers gone.
  for (std::size_t i = 0; i < cap; ++i) {
    auto id = fetch_when_free("/small");
    ASSERT_TRUE(id.ok()) << id.error();
  }
}

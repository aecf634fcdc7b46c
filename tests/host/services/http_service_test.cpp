// The "http" service as the page calls it: payloads in, JSON and base64 out,
// the grant's address patterns applied.
#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "fake_shell.hpp"
#include "scripted_server.hpp"
#include "services/http/http_service.hpp"

using morvel::testing::Exchange;
using morvel::testing::FakeShell;
using morvel::testing::json;
using morvel::testing::plain_response;
using morvel::testing::ScriptedServer;
using morvel::testing::SeenRequest;

namespace {

// The first list holds the patterns that allow, the second those that deny. Here all http and
// https addresses are allowed and nothing is denied.
morvel::shell::Scope web_scope() { return {{json{{"url", "https://**"}}, json{{"url", "http://**"}}}, {}}; }

// The payload as the page sends it: everything sits under clientConfig, and a null data stands for
// a request without a body.
json get_config(const std::string& url) {
  return {{"clientConfig", {{"method", "GET"}, {"url", url}, {"headers", json::array()}, {"data", nullptr}}}};
}

}  // namespace

// Takes one request through fetch, fetch_send and fetch_read_body. The scope goes only with fetch,
// where the address is given. The later steps name what they work on by rid.
TEST(HttpService, ThreeStepsFromThePage) {
  ScriptedServer server;
  server.route("/page", [](const SeenRequest&, Exchange& ex) {
    ex.write(plain_response(200, "OK", "<h1>Soup</h1>", {"Content-Type: text/html"}));
  });
  FakeShell shell;
  auto service = morvel::http::make_http_service();
  service->setup(shell);
  EXPECT_TRUE(service->provides("fetch_read_body"));
  EXPECT_FALSE(service->provides("download"));

  auto rid = shell.call(*service, "fetch", get_config(server.url("/page")), web_scope());
  ASSERT_TRUE(rid.ok) << rid.message;
  auto head = shell.call(*service, "fetch_send", {{"rid", rid.value}});
  ASSERT_TRUE(head.ok) << head.message;
  EXPECT_EQ(head.value["status"], 200);
  EXPECT_EQ(head.value["statusText"], "OK");
  EXPECT_EQ(head.value["url"], server.url("/page"));
  EXPECT_TRUE(head.value["headers"].is_array());
  // The response body has an id of its own, and the reads below must use it, not the request's.
  EXPECT_NE(head.value["rid"], rid.value);

  std::string body;
  for (;;) {
    auto piece = shell.call(*service, "fetch_read_body", {{"rid", head.value["rid"]}});
    ASSERT_TRUE(piece.ok) << piece.message;
    auto bytes = morvel::base64_decode(piece.value.get<std::string>());
    ASSERT_TRUE(bytes && !bytes->empty());
    // The last byte of each decoded piece is a flag and not content: 1 marks the end. That is why
    // a piece is never empty, and why the flag is cut off before appending. The text is appended
    // before the loop ends, so a final piece may carry content too.
    bool end = bytes->back() == 1;
    body += bytes->substr(0, bytes->size() - 1);
    if (end) break;
  }
  EXPECT_EQ(body, "<h1>Soup</h1>");
}

TEST(HttpService, RefusesWhatTheGrantDoesNotCover) {
  ScriptedServer server;
  FakeShell shell;
  auto service = morvel::http::make_http_service();
  service->setup(shell);

  auto ftp = shell.call(*service, "fetch", get_config("ftp://x"), web_scope());
  EXPECT_FALSE(ftp.ok);
  EXPECT_EQ(ftp.message, "url not allowed on the configured scope: ftp://x");

  auto denied = shell.call(*service, "fetch", get_config(server.url("/secret")),
                           {{json{{"url", "http://**"}}}, {json{{"url", "http://127.0.0.1:*/secret"}}}});
  EXPECT_EQ(denied.message, "url not allowed on the configured scope: " + server.url("/secret"));
  // An empty scope grants nothing, so an ordinary address is refused as well.
  auto no_grant = shell.call(*service, "fetch", get_config(server.url("/x")), {});
  EXPECT_FALSE(no_grant.ok);
  EXPECT_TRUE(server.seen().empty());

  EXPECT_EQ(shell.call(*service, "fetch", json{{"clientConfig", {{"method", "GET"}}}}, web_scope()).message,
            "invalid request: url is missing");
  // An unknown rid and a missing one are told apart: the first is a well-formed request for
  // something that is not there, the second is a malformed payload.
  EXPECT_EQ(shell.call(*service, "fetch_send", json{{"rid", 999}}).message, "unknown resource id: 999");
  EXPECT_EQ(shell.call(*service, "fetch_cancel_body", json::object()).message, "invalid request: rid is missing");
}

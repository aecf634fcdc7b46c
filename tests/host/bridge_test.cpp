// The texts of the command bridge and the page's event subscriptions.
#include <gtest/gtest.h>

#include "shell/bridge_protocol.hpp"
#include "shell/event_registry.hpp"
#include "shell/injected_scripts.hpp"
#include "shell/page_recovery.hpp"

namespace morvel::shell {
namespace {

// A message is the document's id, a line break, then a JSON object with a non-negative id and a
// text command. The bad cases break one of these each, such as an empty document id or an id of
// -1.
TEST(BridgeProtocol, ReadsPageCallsAndDropsMalformedOnes) {
  auto call = parse_page_call("doc1\n{\"id\":7,\"cmd\":\"plugin:fs|read_file\",\"args\":{\"path\":\"/a\"}}");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->document, "doc1");
  EXPECT_EQ(call->id, 7u);
  EXPECT_EQ(call->command, "plugin:fs|read_file");
  EXPECT_EQ(call->args, json({{"path", "/a"}}));

  auto bare = parse_page_call("d\n{\"id\":1,\"cmd\":\"plugin:window|title\",\"args\":null}");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->args.is_null());

  for (const char* bad : {"", "{\"id\":1,\"cmd\":\"x\"}", "\n{\"id\":1,\"cmd\":\"x\"}", "d\nnot json",
                          "d\n{\"id\":-1,\"cmd\":\"x\"}", "d\n{\"id\":1}", "d\n{\"id\":1,\"cmd\":5}", "d\n[1]"})
    EXPECT_FALSE(parse_page_call(bad)) << bad;
}

// Parses the texts back and compares values, so key order and spacing are free to change. A reply
// carries "value" when ok is true and "error" when it is false.
TEST(BridgeProtocol, WritesRepliesRefusalsAndChannelMessages) {
  EXPECT_EQ(json::parse(reply_text(3, {{"a", 1}})),
            json({{"kind", "reply"}, {"id", 3}, {"ok", true}, {"value", {{"a", 1}}}}));
  EXPECT_EQ(json::parse(refusal_text(4, "Command plugin:nope|x not found")),
            json({{"kind", "reply"}, {"id", 4}, {"ok", false}, {"error", "Command plugin:nope|x not found"}}));
  EXPECT_EQ(json::parse(channel_text(9, "hi")), json({{"kind", "channel"}, {"id", 9}, {"message", "hi"}}));
  // Invalid UTF-8 from a service must not break the page's reply.
  EXPECT_NO_THROW(json::parse(reply_text(5, std::string("\xFF"))));
}

// Subscriptions a and c share an event with b's in between, so the result shows both the filter by
// name and the order of listening.
TEST(EventRegistry, DeliversInSubscriptionOrderUntilUnlistened) {
  EventRegistry events;
  const auto a = events.listen("deep-link://new-url", Channel{10, "main"});
  const auto b = events.listen("other", Channel{11, "main"});
  const auto c = events.listen("deep-link://new-url", Channel{12, "main"});
  auto subs = events.of("deep-link://new-url");
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].id, a);
  EXPECT_EQ(subs[1].id, c);
  // Event and id must both match: a's id under the wrong event removes nothing, and the next line
  // can still remove it.
  EXPECT_FALSE(events.unlisten("other", a));
  EXPECT_TRUE(events.unlisten("deep-link://new-url", a));
  EXPECT_EQ(events.of("deep-link://new-url").size(), 1u);
  // Drops what is left for the window, b and c, whatever the event.
  events.forget_window("main");
  EXPECT_TRUE(events.of("other").empty());
  EXPECT_NE(b, c);
}

TEST(EventRegistry, EventNames) {
  EXPECT_TRUE(valid_event_name("deep-link://new-url"));
  EXPECT_TRUE(valid_event_name("scroll_to_top"));
  EXPECT_FALSE(valid_event_name(""));
  EXPECT_FALSE(valid_event_name("a b"));
  EXPECT_FALSE(valid_event_name("x\"y"));
}

TEST(ChannelMarker, PageChannelsArriveAsMarkers) {
  EXPECT_EQ(Channel::from_json("__CHANNEL__:42", "main"), (Channel{42, "main"}));
  // The id must be there and fill the rest of the text, so "4x" fails although it starts with a
  // digit. The bare number 42 fails because only a string can be a marker.
  for (json bad : {json("__CHANNEL__:"), json("__CHANNEL__:4x"), json("channel:4"), json(42), json(nullptr)})
    EXPECT_FALSE(Channel::from_json(bad)) << bad;
}

// The script in the page's own world must not name messageHandlers; only the isolated script may,
// and that one also names the page's origin.
TEST(InjectedScripts, DefineTheBridgeAndKeepTheHandlerInItsWorld) {
  auto scripts = injected_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("\"__MORVEL__\""), std::string::npos);
  EXPECT_NE(scripts[0].find(kDragRegionAttribute), std::string::npos);
  EXPECT_EQ(scripts[0].find("messageHandlers"), std::string::npos);
  const auto isolated = isolated_bridge_script();
  EXPECT_NE(isolated.find("messageHandlers"), std::string::npos);
  EXPECT_NE(isolated.find(kPageOrigin), std::string::npos);
}

}  // namespace
}  // namespace morvel::shell

namespace morvel::shell {

// Feeds one PageRecovery a series of ends and checks only the verdict on the last one. With 0 s,
// 30 s and 59.999 s all three lie within the minute, so it refuses; at 60 s the first no longer
// counts and the page reloads.
TEST(PageRecovery, ReloadsUntilThreeEndsWithinAMinute) {
  using namespace std::chrono_literals;
  const auto t0 = PageRecovery::Clock::time_point{} + 1h;
  struct Case {
    std::vector<std::chrono::milliseconds> ends;  // after t0
    bool last_reloads;
  } cases[] = {
      {{0ms}, true},
      {{0ms, 1s}, true},
      {{0ms, 1s, 2s}, false},
      {{0ms, 30s, 59'999ms}, false},
      {{0ms, 30s, 60s}, true},  // the first is a minute old by the third
      {{0ms, 1s, 2s, 90s}, true},
      {{0ms, 1s, 2s, 3s}, false},
  };
  // A refusal is not final: after 0, 1 and 2 s the answer is no, yet an end at 90 s finds the
  // earlier ones aged out and reloads. An end at 3 s is still refused.
  for (const auto& c : cases) {
    PageRecovery recovery;
    bool reloads = true;
    for (auto at : c.ends) reloads = recovery.should_reload(t0 + at);
    EXPECT_EQ(reloads, c.last_reloads) << c.ends.size() << " ends, last at " << c.ends.back().count() << " ms";
  }
  // The network process's budget: three ends within ten seconds.
  struct QuickCase {
    std::vector<std::chrono::milliseconds> ends;
    bool last_reloads;
  } quick[] = {
      {{0ms, 5500ms, 11s, 16500ms, 22s}, true},  // one end every 5.5 s goes on for good
      {{0ms, 4s, 8s}, false},
      {{0ms, 4s, 10s}, true},
  };
  for (const auto& c : quick) {
    // Three ends in ten seconds are too many. At 5.5 s apart, the end at 11 s finds the first one
    // 11 s old, so only two count, and so on for each later end.
    PageRecovery recovery(3, 10s);
    bool reloads = true;
    for (auto at : c.ends) reloads = recovery.should_reload(t0 + at);
    EXPECT_EQ(reloads, c.last_reloads) << c.ends.size() << " quick ends, last at " << c.ends.back().count() << " ms";
  }
  // The failure page offers the address as a plain link and must hold no script.
  const auto html = page_failed_html("morvel-app://localhost/index.html");
  EXPECT_NE(html.find("href=\"morvel-app://localhost/index.html\""), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
}

}  // namespace morvel::shell

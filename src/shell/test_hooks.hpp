#pragma once
// Where the window tests and benchmarks look into the program. The program links the
// hooks of no_test_hooks.cpp, which do nothing; the test probe's build links its own in
// their place (tests/host/probe/), so what only tests need (events printed, a stand-in
// camera, scripts run in the page, the console on standard output) is no part of the
// shipped program.
#include <string_view>

typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitWebView WebKitWebView;

namespace morvel::shell::test_hooks {

// Each step of the start as it is done.
void start_step(std::string_view step);
// Each step of saving before a quit ("saving shown", "asking", "saved", ...).
void quit_step(std::string_view step);
// The web view's settings, before the view is made with them.
void settings_made(WebKitSettings* settings);
// The web view, before it loads its page.
void web_view_made(WebKitWebView* web_view);

}  // namespace morvel::shell::test_hooks

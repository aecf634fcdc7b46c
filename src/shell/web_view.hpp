#pragma once
// The web view's make-up: injected scripts, the bridge's isolated world, the storage
// features the store needs, and the navigation lock.
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

namespace morvel::shell {

// True for an address on the page's own origin.
bool is_our_page(const char* uri);

// True for an http or https address: one a clicked link opens in the system's browser.
bool is_web_address(std::string_view uri);

// The page's scripts in its own world and the bridge script in the isolated world, all
// before the page's first script, in the top frame only.
WebKitUserContentManager* make_content_manager(const std::vector<std::string>& page_scripts);

WebKitSettings* make_settings();

// The view stays on our origin; a web link the user clicks opens in the system's browser.
void lock_navigation(WebKitWebView* web_view);

// An empty window the page opens (window.open with no address, as printing does) gets
// a window of its own over `parent`, closed with it; it shows only what the page
// writes into it and has no bridge.
// A window printing its own page closes once printing ends or is cancelled.
void allow_blank_windows(WebKitWebView* web_view, GtkWindow* parent);

// window.print() returns at once and the print dialog follows from the main loop,
// so the page keeps running while the dialog is open.
void print_without_holding_the_page(WebKitWebView* web_view);

}  // namespace morvel::shell

#pragma once
// What the window lends the page beyond the bridge: spelling checked in the user's
// languages, a right-click menu with only the editing and spelling entries, the camera
// for the page's own scanner, and the page's alert, confirm and prompt boxes in the
// program's own name.
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace morvel::shell {

// The dictionaries to ask for, from the locale names the environment gives (as
// g_get_language_names lists them): "en_GB.UTF-8" counts as "en_GB"; "C" and
// "POSIX" count as nothing. Never empty: American English when nothing is left.
std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names);

// Turns spell-checking on for the whole web context.
void enable_spell_checking(WebKitWebContext* context);

// Where a right-click happened, as the menu needs to know it.
struct MenuPlace {
  bool editable = false;
  // A link that leaves the program: a link to one of our own screens has no
  // address anyone could use elsewhere.
  bool link = false;
  bool selection = false;
};

// The place of a right-click from what was hit: `link_uri` is the address of the link
// under the pointer, or null.
MenuPlace menu_place(bool editable, const char* link_uri, bool selection);

// Whether an entry of the web view's own menu stays: in text fields the editing and
// spelling entries; elsewhere copying a selection or a link's address; never
// navigation, reloading, opening windows or the inspector.
bool keep_menu_entry(WebKitContextMenuAction action, MenuPlace place);

// Whether a permission request is granted: the camera alone, for our own page, when
// the page's own top frame is the one asking (it has a call of getUserMedia waiting).
bool grant_camera(bool our_page, bool asked_by_top_frame, bool video, bool audio);

// The right-click menu, the answer to permission requests and the page's message boxes
// for this view.
void lend_page_services(WebKitWebView* web_view);

}  // namespace morvel::shell

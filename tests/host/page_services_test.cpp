// Spelling languages from the environment, the right-click menu's entries and the
// camera's permission, as the window decides them.
#include <gtest/gtest.h>

#include "shell/page_services.hpp"

namespace morvel::shell {
namespace {

TEST(SpellingLanguages, TakesTheLocalesLanguagesInOrderWithoutRepeats) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> languages;
  };
  // A name is cut at its "." or "@", so "en_GB.UTF-8" and "en_GB" both give "en_GB", kept once at
  // its first place. "C" and "POSIX" name no language, and a list that ends up empty becomes
  // "en_US". Letter case counts as well: "EN_gb" is dropped, not corrected.
  const Case cases[] = {
      {{"en_GB.UTF-8", "en_GB", "en.UTF-8", "en", "C"}, {"en_GB", "en"}},
      {{"de_DE.UTF-8@euro", "de_DE@euro", "de_DE", "de", "C"}, {"de_DE", "de"}},
      {{"fr_CA", "en_US", "fr_CA.UTF-8"}, {"fr_CA", "en_US"}},
      {{"C", "POSIX"}, {"en_US"}},
      {{}, {"en_US"}},
      // Nothing that could name a file or carry another word gets through.
      {{"../../etc/passwd", "en US", "EN_gb"}, {"en_US"}},
  };
  for (const auto& c : cases) EXPECT_EQ(spelling_languages(c.names), c.languages);
}

TEST(ContextMenu, KeepsEditingAndSpellingInFieldsAndNoBrowserEntriesAnywhere) {
  // The three flags are editable, link and selection, in that order.
  const MenuPlace field{true, false, false};
  const MenuPlace background{};
  const MenuPlace link{false, true, false};
  const MenuPlace selected{false, false, true};
  for (auto action : {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
                      WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
                      WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING}) {
    EXPECT_TRUE(keep_menu_entry(action, field)) << action;
    // The same actions are refused on the bare background, so it is the place that decides, not
    // the action alone.
    EXPECT_FALSE(keep_menu_entry(action, background)) << action;
  }
  for (auto action :
       {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, WEBKIT_CONTEXT_MENU_ACTION_STOP,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
        WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
        WEBKIT_CONTEXT_MENU_ACTION_CUSTOM}) {
    // These are refused in all four places, so even a link under the pointer does not bring back
    // the entries that open or download it.
    for (auto place : {field, background, link, selected}) EXPECT_FALSE(keep_menu_entry(action, place)) << action;
  }
  EXPECT_TRUE(keep_menu_entry(WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, link));
  EXPECT_TRUE(keep_menu_entry(WEBKIT_CONTEXT_MENU_ACTION_COPY, selected));
  // A selection outside a field can be copied but not replaced, so copying is kept and pasting is
  // not. A link alone gives no text to copy, only its address.
  EXPECT_FALSE(keep_menu_entry(WEBKIT_CONTEXT_MENU_ACTION_PASTE, selected));
  EXPECT_FALSE(keep_menu_entry(WEBKIT_CONTEXT_MENU_ACTION_COPY, link));
}

TEST(ContextMenu, OffersLinkEntriesOnlyForLinksThatLeaveTheProgram) {
  struct Case {
    const char* uri;
    bool link;
  };
  const Case cases[] = {
      {"https://cooking.example/soup", true},
      {"http://cooking.example/soup", true},
      {"morvel-app://localhost/index.html#/mealplans", false},
      {"morvel://import?url=https://cooking.example", false},
      {"javascript:alert(1)", false},
      {"mailto:cook@example.org", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    // Field and selection are off, so the link flag alone can keep the copy entry checked below.
    const MenuPlace place = menu_place(false, c.uri, false);
    EXPECT_EQ(place.link, c.link) << (c.uri ? c.uri : "(none)");
    EXPECT_EQ(keep_menu_entry(WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, place), c.link)
        << (c.uri ? c.uri : "(none)");
  }
  // The flags do not exclude one another: a field with selected text sets both.
  const MenuPlace in_field = menu_place(true, nullptr, true);
  EXPECT_TRUE(in_field.editable);
  EXPECT_TRUE(in_field.selection);
}

TEST(Camera, GrantedOnlyAsVideoWithoutSoundToOurPagesOwnFrame) {
  struct Case {
    bool our_page, asked_by_top_frame, video, audio, granted;
  };
  // Only the first row is granted. Asking for picture and sound together is refused as a whole,
  // not cut down to the picture, and a request for neither is refused too. The second and fifth
  // rows each change one thing from the granted row, the asking frame and the page, so neither
  // check can stand in for the other.
  const Case cases[] = {
      {true, true, true, false, true},   {true, false, true, false, false},  // a frame inside the page asks
      {true, true, true, true, false},   {true, true, false, true, false},
      {false, true, true, false, false}, {true, true, false, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(grant_camera(c.our_page, c.asked_by_top_frame, c.video, c.audio), c.granted)
        << c.our_page << c.asked_by_top_frame << c.video << c.audio;
}

}  // namespace
}  // namespace morvel::shell

/*
 * Supplies what a web view leaves to the program around it: spell checking, a short context menu,
 * the answer to permission requests and the boxes for script dialogs. Plain functions hold the
 * rules, and the signal handlers gather the facts from WebKit and apply them. Spell checking is
 * set on the web context, the rest on each view through lend_page_services. Camera requests and
 * script dialogs are answered later, from a callback, so each is kept alive by a reference that
 * the callback gives back.
 */
#include "shell/page_services.hpp"

#include <algorithm>
#include <regex>

#include "shell/injected_scripts.hpp"
#include "shell/web_view.hpp"

namespace morvel::shell {

// Cuts the encoding and modifier off each name, then keeps the first of equal ones in the given
// order. "de_DE.UTF-8", "de_DE", "de", "C" gives "de_DE", "de", as "C" does not fit the pattern.
// The result is never empty: en_US steps in.
std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names) {
  static const std::regex language_pattern("[a-z]{2,3}(_[A-Z]{2})?");
  std::vector<std::string> languages;
  for (const auto& name : locale_names) {
    std::string language = name.substr(0, name.find_first_of(".@"));
    if (!std::regex_match(language, language_pattern)) continue;
    if (std::find(languages.begin(), languages.end(), language) == languages.end()) languages.push_back(language);
  }
  if (languages.empty()) languages.push_back("en_US");
  return languages;
}

void enable_spell_checking(WebKitWebContext* context) {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  const auto languages = spelling_languages(names);
  // These pointers borrow from the strings in languages, which must stay unchanged until the call
  // below. The C interface takes the null pointer as the end of the list.
  std::vector<const gchar*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  // Languages without an installed dictionary are left out by the web view.
  webkit_web_context_set_spell_checking_languages(context, list.data());
}

// A list of what may stay: an action not named here, such as reload or going back, falls to the
// default and is removed.
bool keep_menu_entry(WebKitContextMenuAction action, MenuPlace place) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return place.editable;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return place.editable || place.selection;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return place.link && !place.editable;
    default:
      return false;
  }
}

// A null address means that the click was not on a link. A link whose address is_web_address
// refuses counts as none, so its copy entry is left out.
MenuPlace menu_place(bool editable, const char* link_uri, bool selection) {
  return {editable, link_uri != nullptr && is_web_address(link_uri), selection};
}

// A request that wants the microphone as well is refused as a whole, not cut down to the camera.
bool grant_camera(bool our_page, bool asked_by_top_frame, bool video, bool audio) {
  return our_page && asked_by_top_frame && video && !audio;
}

namespace {

bool is_separator(WebKitContextMenuItem* item) { return webkit_context_menu_item_is_separator(item); }

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  const MenuPlace place =
      menu_place(webkit_hit_test_result_context_is_editable(hit),
                 webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr,
                 webkit_hit_test_result_context_is_selection(hit));
  // Copied first: removing an item frees it and changes the menu's own list.
  std::vector<WebKitContextMenuItem*> items;
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next)
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(at->data));
  bool after_entry = false;
  // A separator that may stay is noted here until a later item decides. For Copy, separator,
  // dropped entry, separator, Paste, the first separator is noted, the second removed, and Paste
  // confirms the first. One still noted after the loop has nothing behind it and goes.
  WebKitContextMenuItem* pending_separator = nullptr;
  for (WebKitContextMenuItem* item : items) {
    if (is_separator(item)) {
      // Only one separator between two kept entries, none at either end.
      if (after_entry && !pending_separator)
        pending_separator = item;
      else
        webkit_context_menu_remove(menu, item);
      continue;
    }
    if (!keep_menu_entry(webkit_context_menu_item_get_stock_action(item), place)) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    pending_separator = nullptr;
    after_entry = true;
  }
  if (pending_separator) webkit_context_menu_remove(menu, pending_separator);
  // Nothing left: no menu at all.
  return webkit_context_menu_get_n_items(menu) == 0;
}

// Used twice for a camera request: first with true, to refuse early what can't pass anyway, then
// with the page's own answer. The address is read anew the second time, as the view may have moved
// to another page in between.
bool camera_wanted(WebKitWebView* view, WebKitUserMediaPermissionRequest* media, bool asked_by_top_frame) {
  return grant_camera(is_our_page(webkit_web_view_get_uri(view)), asked_by_top_frame,
                      webkit_user_media_permission_is_for_video_device(media),
                      webkit_user_media_permission_is_for_audio_device(media));
}

// The request names no frame, and the top page's address is not the asker's: the
// page's top frame says whether a camera call of its own is waiting (injected_scripts).
void on_camera_asker_known(GObject* view_object, GAsyncResult* result, gpointer request_ptr) {
  auto* view = WEBKIT_WEB_VIEW(view_object);
  auto* request = WEBKIT_PERMISSION_REQUEST(request_ptr);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, nullptr);
  // A script that failed gives null, and that or any value other than true counts as no, so the
  // request is denied.
  const bool asked_here = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  if (camera_wanted(view, WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request), asked_here))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  g_object_unref(request);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) &&
      camera_wanted(view, WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request), true)) {
    const std::string ask = std::string(kCameraAskFunction) + "()";
    // The null world name means the page's own world, where the injected scripts define this
    // function. The reference taken here is released in on_camera_asker_known.
    webkit_web_view_evaluate_javascript(view, ask.c_str(), static_cast<gssize>(ask.size()), nullptr, nullptr, nullptr,
                                        on_camera_asker_known, g_object_ref(request));
    // The request counts as handled although its answer is still to come.
    return TRUE;
  }
  // Every other kind of permission, and a camera request that fails the first check, is denied at
  // once.
  webkit_permission_request_deny(request);
  return TRUE;
}

// The page's alert, confirm and prompt boxes, titled with the program's name rather
// than the web view's "JavaScript - <address>". The page waits for the answer while the
// main loop runs on.
void answer_script_dialog(GtkDialog* box, gint response, gpointer data) {
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  // Closing the box with Escape or from its title bar gives another response than OK, so it counts
  // as Cancel or Stay.
  const bool yes = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, yes);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Left unset, the page's prompt() gives null, as for Cancel.
      if (yes)
        webkit_script_dialog_prompt_set_text(
            dialog, gtk_entry_get_text(GTK_ENTRY(g_object_get_data(G_OBJECT(box), "morvel-prompt-entry"))));
      break;
    default:
      break;
  }
  // Closing ends the page's wait, so the answer has to be set before it. The unref matches the
  // reference taken in on_script_dialog. The box goes last, because the prompt's entry lives in
  // it.
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  gtk_widget_destroy(GTK_WIDGET(box));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // GTK returns the topmost ancestor even if that is no window; a view that sits in none then gets
  // a box without a parent.
  GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
  // The message is plain text: "%s" keeps it from being read as a format or markup.
  const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* box = gtk_message_dialog_new(parent, flags,
                                          type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), g_get_application_name());
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_Stay", GTK_RESPONSE_CANCEL, "_Leave", GTK_RESPONSE_OK, nullptr);
  } else if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
    gtk_dialog_add_button(GTK_DIALOG(box), "_OK", GTK_RESPONSE_OK);
  } else {
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  }
  // Has to follow the buttons, since it marks an existing one as the default. Enter in the
  // prompt's entry then presses OK through activates_default.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(dialog));
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))), entry, FALSE, FALSE, 0);
    // The box owns the entry as its child; this is only a borrowed pointer for
    // answer_script_dialog, good until the box is destroyed.
    g_object_set_data(G_OBJECT(box), "morvel-prompt-entry", entry);
  }
  // Holding a reference past this handler is what tells WebKit that the answer comes later;
  // without it the dialog would be closed on return.
  g_signal_connect(box, "response", G_CALLBACK(answer_script_dialog), webkit_script_dialog_ref(dialog));
  gtk_widget_show_all(box);
  // Keeps WebKit from showing its own dialog as well.
  return TRUE;
}

}  // namespace

// The handlers get no user data and read what they need from the view that calls them, so the
// caller has nothing to keep alive for them.
void lend_page_services(WebKitWebView* web_view) {
  g_signal_connect(web_view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(web_view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(web_view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace morvel::shell

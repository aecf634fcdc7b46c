/*
 * Shows GTK's native open-file panel and turns its response into the single answer a Panel owes.
 * The callback moves to the heap when the panel is shown, because show returns at once and the
 * answer comes later from the main loop. The response handler then calls it and frees both
 * callback and dialog.
 */
#include <gtk/gtk.h>

#include "services/dialog/dialog_service.hpp"

namespace morvel::dialog {
namespace {

using Done = std::function<void(std::optional<std::vector<std::string>>)>;

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& extension : f.extensions)
      gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// Any response but accept leaves `picked` without a value, which the dialog service answers with
// null. This handler owns `data` and the dialog's reference, so it must run once per dialog.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* done = static_cast<Done*>(data);
  std::optional<std::vector<std::string>> picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    picked.emplace();
    // The caller owns both the list and each name in it, so the names are freed one by one and the
    // list after them.
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* n = names; n; n = n->next) {
      picked->emplace_back(static_cast<char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
  }
  (*done)(std::move(picked));
  delete done;
  g_object_unref(dialog);
}

}  // namespace

Panel gtk_panel() {
  return [](shell::Shell& shell, const OpenOptions& options, Done done) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        options.title.empty() ? nullptr : options.title.c_str(), shell.window("main"),
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), options.multiple);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    add_filters(GTK_FILE_CHOOSER(dialog), options.filters);
    // Connected before the panel is shown, so no response can come without a handler.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Done(std::move(done)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  };
}

}  // namespace morvel::dialog

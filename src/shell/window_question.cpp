/*
 * Lays a card with two buttons over a window's overlay and turns clicks and keys into one bool for
 * a callback. ask_in_window builds the widgets and one heap Question, whose address the signal
 * handlers and the scrim's object data share. The scrim's destroy handler deletes that Question,
 * so the widget's life bounds the state's. The buttons and Escape go through answer(), which
 * destroys the scrim first and calls back last. set_question_body finds the Question again from
 * the returned widget.
 */
#include "shell/window_question.hpp"

#include <memory>

#include <gdk/gdkkeysyms.h>

#include "shell/window_chrome.hpp"

namespace morvel::shell {
namespace {

constexpr const char* kQuestionKey = "morvel-question";

// The page's tokens: card, border, text, muted text, primary and its hover, ring.
constexpr const char* kCss = R"CSS(
.morvel-scrim { background-color: rgba(61, 49, 41, 0.45); }
.morvel-question { background-color: #ffffff; color: #3d3129; border: 1px solid #e2d9cc; border-radius: 14px;
  padding: 24px; box-shadow: 0 16px 48px rgba(61, 49, 41, 0.28); }
.morvel-question-title { font-family: "Fraunces", Georgia, "DejaVu Serif", serif; font-size: 19px; font-weight: 600;
  color: #3d3129; }
.morvel-question-body { font-size: 14px; color: #6b5d51; }
.morvel-question button { border-radius: 10px; padding: 7px 16px; font-weight: 500; background-image: none;
  box-shadow: none; text-shadow: none; -gtk-icon-shadow: none; outline-style: none; }
.morvel-question button.morvel-other { background-color: #ffffff; border: 1px solid #e2d9cc; }
.morvel-question button.morvel-other label { color: #3d3129; }
.morvel-question button.morvel-other:hover { background-color: #f0ebe3; }
.morvel-question button.morvel-default { background-color: #a05436; border: 1px solid #a05436; }
.morvel-question button.morvel-default label { color: #faf7f2; }
.morvel-question button.morvel-default:hover { background-color: #914f34; border-color: #914f34; }
.morvel-question button:focus { box-shadow: 0 0 0 3px rgba(160, 84, 54, 0.45); }
)CSS";

// Adds the style sheet to the default screen once per process; for later questions the flag is
// set, so providers do not pile up.
void install_css() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// State of one open question. The widget pointers are borrowed from the widget tree, and
// on_destroyed deletes the struct, so nothing may use it after the scrim is destroyed.
struct Question {
  GtkWindow* window = nullptr;
  GtkWidget* scrim = nullptr;
  GtkWidget* body = nullptr;
  GtkWidget* keep = nullptr;
  GtkWidget* quit = nullptr;
  gulong key_handler = 0;
  std::function<void(bool)> answered;
};

void add_class(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

// Once the question is gone: the window takes keys as before, and the page has the focus again.
void on_destroyed(GtkWidget*, gpointer question_ptr) {
  // Frees the Question when this handler returns, whether answer() destroyed the scrim or
  // something else did.
  std::unique_ptr<Question> question(static_cast<Question*>(question_ptr));
  // The handler sits on the window, which can outlive the question; left connected, the next key
  // would reach on_key with a freed pointer.
  if (question->key_handler) g_signal_handler_disconnect(question->window, question->key_handler);
  gtk_window_set_default(question->window, nullptr);
  if (GtkOverlay* overlay = window_overlay(question->window))
    if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(overlay))) gtk_widget_grab_focus(content);
}

void answer(Question& question, bool quit) {
  // Taken first: destroying the question frees it.
  auto answered = std::move(question.answered);
  question.answered = nullptr;
  // Runs on_destroyed before it returns, so `question` dangles from here on and only the local
  // callback may be used. When that runs, this question's key handler is already gone.
  gtk_widget_destroy(question.scrim);
  if (answered) answered(quit);
}

// Escape answers the default; Tab goes between the two answers only, as in a dialog of its own.
gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer question_ptr) {
  auto& question = *static_cast<Question*>(question_ptr);
  // Being connected to the window, this sees a key before GTK hands it to the focused widget. TRUE
  // stops it here; FALSE lets Enter and the Alt letters go on to the buttons.
  switch (event->keyval) {
    case GDK_KEY_Escape:
      answer(question, false);
      return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_Left:
    case GDK_KEY_Right:
      // With two buttons, forward and backward are the same step: from keep to quit, and from quit
      // or any other focus to keep.
      gtk_widget_grab_focus(gtk_widget_has_focus(question.keep) ? question.quit : question.keep);
      return TRUE;
    default:
      return FALSE;
  }
}

GtkWidget* label(const std::string& text, const char* style, float xalign) {
  GtkWidget* widget = gtk_label_new(text.c_str());
  add_class(widget, style);
  gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(widget), 52);
  gtk_label_set_xalign(GTK_LABEL(widget), xalign);
  return widget;
}

}  // namespace

// Returns the scrim, which the overlay holds, or nullptr when the window has no overlay;
// `answered` is then dropped uncalled. The pointer is good only until the question is answered or
// destroyed.
GtkWidget* ask_in_window(GtkWindow* window, const QuestionText& text, std::function<void(bool quit)> answered) {
  GtkOverlay* overlay = window_overlay(window);
  if (!overlay) return nullptr;
  install_css();
  auto* question = new Question{window, nullptr, nullptr, nullptr, nullptr, 0, std::move(answered)};

  // Takes every pointer event over the page while the question is up.
  question->scrim = gtk_event_box_new();
  add_class(question->scrim, "morvel-scrim");
  gtk_widget_set_halign(question->scrim, GTK_ALIGN_FILL);
  gtk_widget_set_valign(question->scrim, GTK_ALIGN_FILL);

  GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  add_class(card, "morvel-question");
  gtk_widget_set_halign(card, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(card, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(question->scrim), card);

  GtkWidget* title = label(text.title, "morvel-question-title", 0);
  gtk_box_pack_start(GTK_BOX(card), title, FALSE, FALSE, 0);
  question->body = label(text.body, "morvel-question-body", 0);
  gtk_box_pack_start(GTK_BOX(card), question->body, FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  gtk_widget_set_margin_top(buttons, 14);
  question->quit = gtk_button_new_with_mnemonic(text.quit.c_str());
  add_class(question->quit, "morvel-other");
  question->keep = gtk_button_new_with_mnemonic(text.keep.c_str());
  add_class(question->keep, "morvel-default");
  gtk_box_pack_start(GTK_BOX(buttons), question->quit, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), question->keep, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(card), buttons, FALSE, FALSE, 0);
  g_signal_connect(question->keep, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer q) { answer(*static_cast<Question*>(q), false); }), question);
  g_signal_connect(question->quit, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer q) { answer(*static_cast<Question*>(q), true); }), question);

  // The alert is the card, and its description repeats the body, so set_question_body has to
  // change both.
  AtkObject* accessible = gtk_widget_get_accessible(card);
  atk_object_set_role(accessible, ATK_ROLE_ALERT);
  atk_object_set_name(accessible, text.title.c_str());
  atk_object_set_description(accessible, text.body.c_str());

  g_object_set_data(G_OBJECT(question->scrim), kQuestionKey, question);
  g_signal_connect(question->scrim, "destroy", G_CALLBACK(on_destroyed), question);
  question->key_handler = g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), question);

  gtk_overlay_add_overlay(overlay, question->scrim);
  gtk_widget_show_all(question->scrim);
  // GTK takes a widget as the window's default only if it can be one, so this flag comes first.
  // The button must already sit in the window by now, hence after the overlay is filled.
  gtk_widget_set_can_default(question->keep, TRUE);
  gtk_window_set_default(window, question->keep);
  gtk_widget_grab_focus(question->keep);
  return question->scrim;
}

void set_question_body(GtkWidget* question, const std::string& body) {
  auto* q = static_cast<Question*>(g_object_get_data(G_OBJECT(question), kQuestionKey));
  // Compares the characters, not the pointers: repeating the same body touches neither the label
  // nor the accessible text. A widget without the key is ignored.
  if (!q || gtk_label_get_text(GTK_LABEL(q->body)) == body) return;
  gtk_label_set_text(GTK_LABEL(q->body), body.c_str());
  atk_object_set_description(gtk_widget_get_accessible(gtk_widget_get_parent(q->body)), body.c_str());
}

}  // namespace morvel::shell

#pragma once
// A question the window asks before it quits, drawn over its content in the page's
// look: the window stays as it is and takes no pointer until the question is
// answered. The first answer is the default: Enter and Escape give it.
#include <functional>
#include <string>

#include <gtk/gtk.h>

namespace morvel::shell {

struct QuestionText {
  std::string title;
  std::string body;
  // Button labels; an underscore marks the letter Alt takes.
  std::string keep;
  std::string quit;
};

// Asks over `window` (a dressed one); `answered` gets true for `quit`, false for `keep`.
// The question goes once answered; destroying it first answers nothing.
GtkWidget* ask_in_window(GtkWindow* window, const QuestionText& text, std::function<void(bool quit)> answered);

// Says the question's body anew (a count that moved on).
void set_question_body(GtkWidget* question, const std::string& body);

}  // namespace morvel::shell

// The program's own hooks: none.
#include "shell/test_hooks.hpp"

namespace morvel::shell::test_hooks {

void start_step(std::string_view) {}
void quit_step(std::string_view) {}
void settings_made(WebKitSettings*) {}
void web_view_made(WebKitWebView*) {}

}  // namespace morvel::shell::test_hooks

// The command bridge: a page's call is checked against the grants, then handed to the
// shell's own commands or to the service that owns it; the answer goes back to the
// document that asked.
#include "shell/access.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/shell_app.hpp"
#include "shell/web_view.hpp"
#include "shell_api/reply_state.hpp"

namespace morvel::shell {

void ShellApp::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view_ptr) {
  auto* view = static_cast<View*>(view_ptr);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  view->shell->on_page_message(*view, text);
  g_free(text);
}

void ShellApp::on_page_message(View& view, std::string_view text) {
  // Only our own page in the view's top frame holds the port to this handler.
  if (!is_our_page(webkit_web_view_get_uri(view.web_view))) return;
  auto page_call = parse_page_call(text);
  if (!page_call) return;
  if (view.document != page_call->document) {
    // A new document calls in: the previous page and all it started went with it. (The
    // load events may arrive after the new page's first calls, so they cannot say.)
    page_gone(view);
    view.document = page_call->document;
  }

  const std::string label = view.label, document = page_call->document;
  const auto id = page_call->id;
  auto state = std::make_shared<Reply::State>(page_call->command, [this, label, document, id](Outcome<json> outcome) {
    std::string message = outcome ? reply_text(id, outcome.value()) : refusal_text(id, outcome.error());
    post([this, label, document, message = std::move(message)] { deliver(label, document, message); });
  });
  Reply reply(std::move(state));

  const auto decision = check_access(context_.grants, known_groups_, page_call->command, view.label);
  if (const auto* refused = std::get_if<Refused>(&decision)) {
    reply.reject(refused->message);
    return;
  }
  const auto name = split_command(page_call->command);
  Call call{name->command, std::move(page_call->args), view.label, std::get<Allowed>(decision).scope};
  try {
    if (shell_provides(name->group, call.command)) {
      if (name->group == "event") return handle_event_command(call, reply);
      return handle_window_command(view, call, reply);
    }
    for (auto& service : services_) {
      if (service->name() != name->group) continue;
      if (!service->provides(call.command)) break;
      service->handle(std::move(call), reply);
      return;
    }
    reply.reject(not_found_text(page_call->command));
  } catch (const std::exception& e) {
    reply.reject(e.what());
  }
}

}  // namespace morvel::shell

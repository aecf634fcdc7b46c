// The page's window commands: moving the window by its top strip and maximising it.
#include "shell/access.hpp"
#include "shell/shell_app.hpp"

namespace morvel::shell {
namespace {

// A page busy on a loaded machine can ask for a window move after the button is up; a
// move begun then would have the window follow the pointer until the next click.
bool primary_button_held(GdkEvent* press) {
  GdkWindow* surface = gdk_event_get_window(press);
  GdkDevice* pointer = gdk_event_get_device(press);
  if (!surface || !pointer) return false;
  GdkModifierType state{};
  gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &state);
  return (state & GDK_BUTTON1_MASK) != 0;
}

}  // namespace

void ShellApp::handle_window_command(View& view, const Call& call, const Reply& reply) {
  GtkWindow* window = view.window;
  if (call.command == "start_dragging") {
    if (!view.last_press || view.last_press->button.button != 1 || !primary_button_held(view.last_press))
      return reply.reject("no button press to drag with");
    const GdkEventButton& press = view.last_press->button;
    gtk_window_begin_move_drag(window, static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                               static_cast<gint>(press.y_root), press.time);
    return reply.resolve(nullptr);
  }
  if (call.command == "internal_toggle_maximize") {
    if (gtk_window_is_maximized(window))
      gtk_window_unmaximize(window);
    else
      gtk_window_maximize(window);
    return reply.resolve(nullptr);
  }
  reply.reject(not_found_text("plugin:window|" + call.command));
}

}  // namespace morvel::shell

#include "shell/quit_signals.hpp"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <gio/gdesktopappinfo.h>
#include <glib-unix.h>

namespace morvel::shell {
namespace {

sigset_t quit_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGINT);
  return set;
}

// Runs in the new process before it starts the other program.
void release_quit_signals(gpointer) {
  const sigset_t set = quit_signals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void hold_quit_signals() {
  const sigset_t set = quit_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

guint watch_quit_signals(std::function<void(int)> on_signal) {
  const sigset_t set = quit_signals();
  const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) return 0;
  return g_unix_fd_add_full(
      G_PRIORITY_HIGH, fd, G_IO_IN,
      [](gint fd, GIOCondition, gpointer handler) -> gboolean {
        signalfd_siginfo info{};
        while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
          (*static_cast<std::function<void(int)>*>(handler))(static_cast<int>(info.ssi_signo));
        return G_SOURCE_CONTINUE;
      },
      new std::function<void(int)>(std::move(on_signal)),
      [](gpointer handler) { delete static_cast<std::function<void(int)>*>(handler); });
}

void open_with_default_program(const char* uri) {
  gchar* scheme = g_uri_parse_scheme(uri);
  GAppInfo* app = scheme ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
  g_free(scheme);
  if (app && G_IS_DESKTOP_APP_INFO(app)) {
    GList uris{const_cast<char*>(uri), nullptr, nullptr};
    g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), &uris, nullptr, G_SPAWN_SEARCH_PATH,
                                              release_quit_signals, nullptr, nullptr, nullptr, nullptr);
  } else {
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  }
  if (app) g_object_unref(app);
}

}  // namespace morvel::shell

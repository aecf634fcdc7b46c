#include "shell/quit_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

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

// Threads that libraries start before the program's own code runs (the web engine's
// memory scavenger) take the signals with the mask they were born with: there a
// handler passes them on, and the main loop reads them from this pipe.
int g_signal_pipe[2] = {-1, -1};

void pass_on(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const auto written = write(g_signal_pipe[1], &number, 1);
  errno = saved;
}

using Handler = std::function<void(int)>;

guint watch_fd(int fd, gboolean (*read_all)(gint, GIOCondition, gpointer), const Handler& on_signal) {
  return g_unix_fd_add_full(G_PRIORITY_HIGH, fd, G_IO_IN, read_all, new Handler(on_signal),
                            [](gpointer handler) { delete static_cast<Handler*>(handler); });
}

// Runs in the new process before it starts the other program.
void release_quit_signals(gpointer) {
  const sigset_t set = quit_signals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void hold_quit_signals() {
  if (g_signal_pipe[0] < 0 && pipe2(g_signal_pipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    struct sigaction action {};
    action.sa_handler = pass_on;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
  }
  const sigset_t set = quit_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

guint watch_quit_signals(std::function<void(int)> on_signal) {
  // Signals no thread takes wait, held, for the signal descriptor.
  const sigset_t set = quit_signals();
  const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd >= 0)
    watch_fd(
        fd,
        [](gint fd, GIOCondition, gpointer handler) -> gboolean {
          signalfd_siginfo info{};
          while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            (*static_cast<Handler*>(handler))(static_cast<int>(info.ssi_signo));
          return G_SOURCE_CONTINUE;
        },
        on_signal);
  if (g_signal_pipe[0] < 0) return 0;
  return watch_fd(
      g_signal_pipe[0],
      [](gint fd, GIOCondition, gpointer handler) -> gboolean {
        unsigned char number = 0;
        while (read(fd, &number, 1) == 1) (*static_cast<Handler*>(handler))(number);
        return G_SOURCE_CONTINUE;
      },
      on_signal);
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

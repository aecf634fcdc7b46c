/*
 * Finds the network process through /proc and waits for its end with a process descriptor on the
 * GLib main loop. One process is watched at a time, and its pid, descriptor and source are set and
 * cleared together. After an end the watch is off until arm() is called again.
 */
#include "shell/network_watch.hpp"

#include <glib-unix.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace morvel::shell {
namespace {

std::string command_line(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// WebKit's network process among this program's children, or 0.
pid_t find_network_process() {
  std::error_code error;
  // The kernel lists children under the thread that started them, so every thread of the program
  // is looked through.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream children(task.path() / "children");
    std::istringstream list(std::string((std::istreambuf_iterator<char>(children)), std::istreambuf_iterator<char>()));
    pid_t pid = 0;
    while (list >> pid)
      if (command_line(pid).find("WebKitNetworkProcess") != std::string::npos) return pid;
  }
  return 0;
}

}  // namespace

NetworkProcessWatch::~NetworkProcessWatch() { stop(); }

void NetworkProcessWatch::stop() {
  if (source_) g_source_remove(source_);
  if (fd_ >= 0) close(fd_);
  source_ = 0;
  fd_ = -1;
  pid_ = 0;
}

void NetworkProcessWatch::arm() {
  const pid_t pid = find_network_process();
  if (pid == 0 || pid == pid_) return;
  stop();
  // A process descriptor turns readable when the process ends: no polling.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return;
  pid_ = pid;
  fd_ = fd;
  source_ = g_unix_fd_add(fd, G_IO_IN, on_exit, this);
}

gboolean NetworkProcessWatch::on_exit(gint, GIOCondition, gpointer self_ptr) {
  auto* self = static_cast<NetworkProcessWatch*>(self_ptr);
  // All state is cleared before the callback, which may therefore call arm() again. The return
  // value removes the source, so stop() must no longer find its id.
  close(self->fd_);
  self->fd_ = -1;
  self->source_ = 0;
  self->pid_ = 0;
  self->ended_();
  return G_SOURCE_REMOVE;
}

}  // namespace morvel::shell

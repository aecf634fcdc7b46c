/*
 * Works out which program file and arguments a restart uses, and spawns that program in a new
 * session. The first two functions produce the inputs of start_detached, so links are already
 * filtered out when it runs.
 */
#include "services/process/restart.hpp"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "services/deeplink/links.hpp"

extern char** environ;

namespace morvel::process {

std::string installed_executable() {
  char path[PATH_MAX];
  // readlink writes no terminator, so the string is built from the returned length; a failure
  // gives an empty path.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string exe(path, static_cast<std::size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (exe.ends_with(kDeleted)) exe.erase(exe.size() - kDeleted.size());
  return exe;
}

std::vector<std::string> restart_arguments(const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& schemes) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < arguments.size(); ++i)
    if (i == 0 || !deeplink::is_deep_link(arguments[i], schemes)) kept.push_back(arguments[i]);
  return kept;
}

std::optional<std::string> start_detached(const std::string& executable, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  // With no arguments the path stands in as argv[0], so the list has an entry before its closing
  // null.
  if (argv.empty()) argv.push_back(const_cast<char*>(executable.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The new program starts with no signal held back, as from a launcher.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  int rc = posix_spawn(&child, executable.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error code instead of setting errno, so rc supplies the text.
  if (rc != 0) return "cannot start " + executable + ": " + std::strerror(rc);
  return std::nullopt;
}

}  // namespace morvel::process

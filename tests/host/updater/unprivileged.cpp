/*
 * Runs a step that cannot write to a folder and returns its text: for an ordinary user the folder
 * loses its write bits during the step, while for root a forked child gives up its rights and
 * sends the text through a pipe.
 */
#include "unprivileged.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "release_key.hpp"

namespace morvel::updater::testing {

std::string run_without_write_access(const std::filesystem::path& folder, const std::function<std::string()>& step) {
  if (::geteuid() != 0) {
    ::chmod(folder.c_str(), 0555);
    auto result = step();
    ::chmod(folder.c_str(), 0755);
    return result;
  }
  // Root owns the folder; others may enter and read but not write.
  ::chmod(folder.c_str(), 0755);
  int pipe[2];
  if (::pipe(pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    constexpr uid_t kNobody = 65534;
    // The group is changed first, since a process that has given up root may no longer change it.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    // The step runs in the child's copy of memory, so changes it makes to captured variables are
    // lost and only its text comes back.
    auto text = step();
    auto written = ::write(pipe[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
  }
  ::close(pipe[1]);
  // Reading to the end comes before waiting; a child with more text than the pipe holds would
  // otherwise block in write while the parent waits for it.
  auto text = read_to_end(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the unprivileged step failed to run");
  return text;
}

}  // namespace morvel::updater::testing

// Start-up: the context and the one-line failure with status 101.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app_lib/context.hpp"
#include "app_lib/run.hpp"

namespace morvel::app_lib {
namespace {

TEST(Context, CarriesTheCompiledInConfiguration) {
  const shell::AppContext context = make_context(embed::embedded_file_table());
  EXPECT_EQ(context.config.product_name, "Morvel");
  ASSERT_EQ(context.config.windows.size(), 1u);
  const auto& w = context.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Morvel");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1200, 800));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(800, 600));
  EXPECT_TRUE(w.overlay_title_bar);
  EXPECT_EQ(context.package.version.to_string(), "0.2.0");
  // Comparing parsed JSON makes the check independent of key order and spacing.
  EXPECT_EQ(context.config.services["deep-link"], shell::json::parse(R"({"desktop":{"schemes":["morvel"]}})"));
  // Only the presence of the two updater keys is checked, so their values can change without
  // touching this test.
  EXPECT_TRUE(context.config.services["updater"].contains("endpoints"));
  EXPECT_TRUE(context.config.services["updater"].contains("pubkey"));
  EXPECT_EQ(context.grants.commands.size(), 20u);
  EXPECT_TRUE(context.files.contains("/index.html"));
  EXPECT_FALSE(context.injected_scripts.empty());
  EXPECT_EQ(context.default_icon.size(), 4096u);
}

// Runs `fn` in a child process with standard error captured; returns {status, stderr}.
std::pair<int, std::string> in_child(const std::function<int()>& fn) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child only writes. Its standard error becomes the pipe, and clearing both display
    // variables keeps a start from reaching the desktop of whoever runs the tests.
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDERR_FILENO);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // _exit ends the child with the status fn returns, without running the exit handlers and
    // stream flushes it inherited from the test process.
    _exit(fn());
  }
  // The parent must drop its own write end, or the read loop below would never see end of file.
  close(pipe_fds[1]);
  std::string err;
  char buffer[512];
  // Standard error is drained before waitpid; in the other order, a child that filled the pipe
  // would block on writing while the parent waited for it.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which cannot be mistaken for an exit status of 0 to 255.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

TEST(Startup, AFailingContextConstructorEndsWithOneLineAndStatus101) {
  auto [status, err] = in_child([] {
    RunOptions options;
    options.make_context = [](embed::FileTable) -> shell::AppContext {
      // The message holds a line break on purpose: the count of one newline below proves that the
      // failure is still reported on a single line.
      throw std::runtime_error("version \"x\" is not\na semantic version");
    };
    return run_with(std::move(options));
  });
  EXPECT_EQ(status, 101);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.back(), '\n');
  EXPECT_NE(err.find("application context failed during its creation"), std::string::npos) << err;
}

TEST(Startup, TheContextIsBuiltFromTheEmbeddedFiles) {
  auto [status, err] = in_child([] {
    RunOptions options;
    options.make_context = [](embed::FileTable files) -> shell::AppContext {
      // Reported through the failure line, which the parent reads.
      throw std::runtime_error("files=" + std::to_string(files.entries().size()));
    };
    return run_with(std::move(options));
  });
  EXPECT_EQ(status, 101);
  EXPECT_NE(err.find("files="), std::string::npos) << err;
  // Any non-zero count passes, since "files=10" does not contain "files=0"; only an empty table
  // fails here.
  EXPECT_EQ(err.find("files=0"), std::string::npos) << err;
}

TEST(Startup, WithoutADisplayTheStartFailsWithOneLineAndStatus101) {
  // Uses the real start with its default options; in_child has removed the display, so the failure
  // comes from running the application rather than from building its context.
  auto [status, err] = in_child([] { return run(); });
  EXPECT_EQ(status, 101);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("running the application"), std::string::npos) << err;
}

}  // namespace
}  // namespace morvel::app_lib

/*
 * Tests a whole self-update with real executables. The fixture installs the older build in a
 * temporary folder and publishes the newer one, with a signed manifest, on a local HTTP server.
 * Each test then runs the installed file as a child process and judges it by its printed lines,
 * its exit status and what is left in the folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "local_http_server.hpp"
#include "release_key.hpp"
#include "services/updater/release_binding.hpp"

namespace morvel::updater {
namespace {

using testing::LocalHttpServer;
using testing::read_file;
using testing::ReleaseKey;
using testing::TempDir;
using testing::write_file;

// The outcome of one child process. A status of -1 means the pipe could not be made or the child
// did not exit normally.
struct ProgramRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs program with its standard output captured. A program that replaces itself through exec
// keeps its process and its output, so lines holds the output of both builds and status is that of
// the last one. Status 127 means the file could not be started.
ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // Reading to the end comes before waitpid, so a child with much output cannot block on a full
  // pipe. It ends only because the parent closed its own write end above.
  auto text = testing::read_to_end(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

// An older build installed in a folder of its own updates itself to a newer
// build served on 127.0.0.1, and the started file is the newer build.
class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    installed = dir.path() / "morvel";
    // The build is written out as plain bytes, so the execute permission is set separately; execv
    // needs it.
    write_file(installed, read_file(OLDER_PROGRAM));
    ::chmod(installed.c_str(), 0755);
  }

  void publish_newer_build(const ReleaseKey& signer) {
    // The signed text names the same version and platform as the manifest below, so the two have
    // to be changed together.
    auto signature = signer.sign(NEWER_PROGRAM, "version:0.3.0 platform:" + std::string(current_platform()));
    server.serve("/morvel-0.3.0", {.body = read_file(NEWER_PROGRAM)});
    server.serve("/manifest.json",
                 {.body = nlohmann::json({{"version", "0.3.0"},
                                          {"notes", "A newer build"},
                                          {"platforms",
                                           {{std::string(current_platform()),
                                             {{"url", server.url("/morvel-0.3.0")}, {"signature", signature}}}}}})
                              .dump()});
  }

  ProgramRun update() { return run_program(installed, {server.url("/manifest.json"), configured.pubkey_base64()}); }

  // The program is always given this key's public half, whichever key signed the build.
  ReleaseKey configured;
  LocalHttpServer server;
  TempDir dir;
  std::filesystem::path installed;
};

TEST_F(InstalledProgram, UpdatesItselfAndStartsAgainAsTheNewerBuild) {
  publish_newer_build(configured);
  auto run = update();
  // Five lines is the least a full update prints: version, offer, Started, Finished, and the new
  // build's version.
  ASSERT_GE(run.lines.size(), 5u);
  EXPECT_EQ(run.lines[0], "version 0.2.0");
  EXPECT_EQ(run.lines[1], "offered 0.3.0");
  EXPECT_EQ(run.lines[2], "Started");
  // Checks what lies between Started and Finished, however many pieces the download came in. With
  // 6 lines only index 3 is checked; with 5 there is nothing to check.
  for (std::size_t i = 3; i + 2 < run.lines.size(); ++i) EXPECT_EQ(run.lines[i], "Progress");
  EXPECT_EQ(run.lines[run.lines.size() - 2], "Finished");
  EXPECT_EQ(run.lines.back(), "version 0.3.0");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(installed), read_file(NEWER_PROGRAM));
  // The program is the only entry left, so the update leaves no temporary or backup file beside
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // The newer build finds nothing newer than itself.
  auto again = update();
  EXPECT_EQ(again.lines, (std::vector<std::string>{"version 0.3.0", "no update"}));
}

TEST_F(InstalledProgram, RefusesABuildSignedWithAnotherKeyAndKeepsRunningTheOldOne) {
  ReleaseKey other;
  publish_newer_build(other);
  auto run = update();
  ASSERT_FALSE(run.lines.empty());
  // rfind with position 0 matches only at the start of the line, making this a prefix check.
  EXPECT_EQ(run.lines.back().rfind("install failed: the update was refused: the update was signed with another key", 0),
            0u)
      << run.lines.back();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_file(installed), read_file(OLDER_PROGRAM));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace morvel::updater

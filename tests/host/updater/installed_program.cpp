// A stand-in for the installed program, built twice with different versions.
// It prints its version; given a manifest address and a release key, it
// updates itself through the updater service's commands and then starts its
// installed file again by path, as the restart does.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fake_shell.hpp"
#include "services/updater/updater_service.hpp"

using namespace morvel;

int main(int argc, char** argv) {
  std::printf("version %s\n", MORVEL_FIXTURE_VERSION);
  std::fflush(stdout);
  if (argc != 3) return 0;
  // Read before the update: afterwards the running image's file is gone.
  const auto installed = std::filesystem::read_symlink("/proc/self/exe");

  morvel::testing::FakeShell shell;
  shell.config = {{"endpoints", {argv[1]}}, {"pubkey", argv[2]}};
  auto service = updater::make_updater_service({.current_version = MORVEL_FIXTURE_VERSION,
                                                .installed_program = {},
                                                .address_policy = {.allow_loopback_http = true}});
  service->setup(shell);

  auto checked = shell.call(*service, "check", nullptr);
  if (!checked.ok) return std::printf("check failed: %s\n", checked.message.c_str()), 1;
  if (checked.value.is_null()) return std::printf("no update\n"), 0;
  std::printf("offered %s\n", checked.value["version"].get<std::string>().c_str());

  auto done =
      shell.call(*service, "download_and_install", {{"onEvent", "__CHANNEL__:1"}, {"rid", checked.value["rid"]}});
  for (const auto& [channel, message] : shell.sent()) std::printf("%s\n", message["event"].get<std::string>().c_str());
  if (!done.ok) return std::printf("install failed: %s\n", done.message.c_str()), 1;
  std::fflush(stdout);
  ::execl(installed.c_str(), installed.c_str(), static_cast<char*>(nullptr));
  std::perror("restart");
  return 1;
}

// Records each start (pid, executable, arguments) as one line of the log named
// by the first argument; the first start then restarts through the process
// service and ends as the program does after its event loop.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fake_shell.hpp"
#include "services/process/process_service.hpp"
#include "services/process/restart.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string log = argv[1];
  std::ifstream existing(log);
  bool first = std::count(std::istreambuf_iterator<char>(existing), {}, '\n') == 0;
  {
    std::ofstream out(log, std::ios::app);
    out << getpid() << '|' << morvel::process::installed_executable();
    for (int i = 1; i < argc; ++i) out << '|' << argv[i];
    out << '\n';
  }
  if (!first) return 0;
  morvel::testing::FakeShell shell;
  shell.args.assign(argv, argv + argc);
  auto service = morvel::process::make_process_service();
  service->setup(shell);
  auto answer = shell.call(*service, "restart", nullptr);
  if (!answer.ok || !shell.quit_called) return 4;
  for (auto& fn : shell.after_loop_calls) fn();  // the loop has ended
  return 0;
}

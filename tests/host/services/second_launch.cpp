// A second start of the program as far as deep links go: its arguments are
// handed to the running one. Exits 0 once handed over, 1 when the running one
// did not answer, 3 when no program was running.
#include <gio/gio.h>

#include "fake_shell.hpp"
#include "services/deeplink/deeplink_service.hpp"

int main(int argc, char** argv) {
  morvel::testing::FakeShell shell;
  shell.args.assign(argv, argv + argc);
  auto service = morvel::deeplink::make_deeplink_service();
  service->setup(shell);
  return 3;
}

// The program with eyes for tests and benchmarks: prints every event the page emits as
// "event <name> <json>" on standard output.
//   morvel-probe [--script <file>] [--console] [--fail-context]
// --script runs the file in the page's own world after its first load; --fail-context
// makes the context constructor fail.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "lib/run.h"

int main(int argc, char** argv) {
  morvel::app_lib::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      std::ostringstream text;
      text << in.rdbuf();
      options.probe.after_load_script = text.str();
    } else if (!std::strcmp(argv[i], "--console")) {
      options.probe.console_to_stdout = true;
    } else if (!std::strcmp(argv[i], "--fail-context")) {
      options.make_context = [](morvel::embed::FileTable) -> morvel::shell::AppContext {
        throw std::runtime_error("version text does not parse");
      };
    } else {
      std::cerr << "morvel-probe: unknown argument " << argv[i] << "\n";
      return 2;
    }
  }
  options.probe.on_page_event = [](const std::string& event, const morvel::shell::json& payload) {
    std::printf("event %s %s\n", event.c_str(), payload.dump().c_str());
    std::fflush(stdout);
  };
  return morvel::app_lib::run_with(std::move(options));
}

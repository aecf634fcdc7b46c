#pragma once
// The "deep-link" service: morvel: addresses reach the page as one
// "deep-link://new-url" event per opening, with the list in the order given.
// One program runs per user; a second start hands its links over and exits 0.

#include <functional>
#include <memory>
#include <string>

#include "shell_api/service.hpp"

namespace morvel::deeplink {

inline constexpr std::string_view kNewUrlEvent = "deep-link://new-url";

struct DeepLinkOptions {
  // Well-known session-bus name of the running program.
  std::string bus_name = "app.morvel.desktop.DeepLinks";
  // How a second start leaves once its links are handed over.
  std::function<void(int status)> leave;
};

std::unique_ptr<shell::Service> make_deeplink_service(DeepLinkOptions options = {});

}  // namespace morvel::deeplink

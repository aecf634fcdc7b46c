/*
 * Builds the scripts for both script worlds by putting the C++ constants in place of the %NAME%
 * marks in their sources, so that the two sides use the same names.
 */
#include "shell/injected_scripts.hpp"

#include "shell/bridge_scripts.hpp"
#include "shell_api/channel_marker.hpp"
#include "shell_api/service.hpp"

namespace morvel::shell {
namespace {

// The search goes on behind the inserted text, so a value that contains the key is not filled
// again.
std::string fill(std::string_view source, std::string_view key, std::string_view value) {
  std::string out(source);
  for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size()))
    out.replace(at, key.size(), value);
  return out;
}

}  // namespace

std::vector<std::string> injected_scripts() {
  std::string core = fill(kPageBridgeSource, "%CHANNEL_PREFIX%", kChannelPrefix);
  core = fill(core, "%DRAG_ATTRIBUTE%", kDragRegionAttribute);
  core = fill(core, "%CAMERA_ASK%", kCameraAskFunction);
  return {core};
}

std::string isolated_bridge_script() {
  return fill(fill(kIsolatedBridgeSource, "%HANDLER%", kMessageHandler), "%ORIGIN%", kPageOrigin);
}

}  // namespace morvel::shell

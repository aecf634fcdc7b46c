#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace morvel::shell {

// The isolated script world that alone holds the native message handler.
inline constexpr std::string_view kBridgeWorld = "morvel-bridge";
inline constexpr std::string_view kMessageHandler = "morvel";
// The attribute that marks an element as the window's drag strip.
inline constexpr std::string_view kDragRegionAttribute = "data-morvel-drag-region";

// Called by the window in the page's top frame when the web view asks for the camera:
// true, once, for each call of getUserMedia made in that frame and still waiting.
inline constexpr std::string_view kCameraAskFunction = "__morvelTakeCameraAsk";

// Scripts added to the page's own world before its first script, in order: the
// bridge global window.__MORVEL__, the drag strip and the count of the frame's own
// camera requests.
std::vector<std::string> injected_scripts();

// The script of the isolated world: hands the page a private port to the handler.
std::string isolated_bridge_script();

}  // namespace morvel::shell

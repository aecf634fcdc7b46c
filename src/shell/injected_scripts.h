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

// Scripts added to the page's own world before its first script, in order: the
// bridge global window.__MORVEL__ and the drag strip.
std::vector<std::string> injected_scripts();

// The script of the isolated world: hands the page a private port to the handler.
std::string isolated_bridge_script();

}  // namespace morvel::shell

#pragma once
// How the web view paints, chosen once per machine before the web view is made. Where
// no GPU is present, WebKit's GL compositing runs in Mesa's software renderer
// (llvmpipe), and painting with the CPU alone, without compositing, is several times
// faster; where a GPU is present WebKit's default (compositing on the GPU) is kept.
#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace morvel::shell {

// The user's override: MORVEL_RENDERING=gpu or cpu; auto (or unset) lets the machine decide.
inline constexpr const char* kRenderingVariable = "MORVEL_RENDERING";

enum class Rendering { Gpu, Cpu };

// What the machine's graphics stack says, asked only when the choice needs it.
struct GraphicsFacts {
  // Any device a GL driver could use: a DRM node or NVIDIA's own device files.
  bool gpu_device = false;
  // EGL on the window's display could be initialised.
  bool egl = false;
  std::string egl_vendor;
  // Mesa's driver name (EGL_MESA_query_driver), empty where the driver does not say.
  std::string egl_driver;
};

struct RenderingChoice {
  Rendering rendering = Rendering::Gpu;
  // Why, in a few words, for the start-up steps and the benchmarks.
  std::string reason;
  // The override's value when it was not one of gpu, cpu, auto.
  std::optional<std::string> unknown_override;
};

// `facts` is called at most once, and not at all when the override decides.
template <typename Facts>
RenderingChoice choose_rendering(std::optional<std::string_view> override_value, Facts&& facts);

// Device files first (no library loaded, well under a millisecond); EGL only where
// a device exists, for its driver's name.
GraphicsFacts probe_graphics();

// The choice for this process: made on first use from the environment and the machine,
// then kept; a bad override is reported once on standard error.
const RenderingChoice& rendering_choice();

// Applies the choice to settings not yet given to a web view.
void apply_rendering(WebKitSettings* settings, const RenderingChoice& choice);

std::string_view rendering_name(Rendering rendering);

// Software renderers by the names Mesa's drivers give themselves.
bool is_software_driver(std::string_view driver);

template <typename Facts>
RenderingChoice choose_rendering(std::optional<std::string_view> override_value, Facts&& facts) {
  RenderingChoice choice;
  if (override_value && *override_value == "gpu") return {Rendering::Gpu, "MORVEL_RENDERING=gpu", std::nullopt};
  if (override_value && *override_value == "cpu") return {Rendering::Cpu, "MORVEL_RENDERING=cpu", std::nullopt};
  if (override_value && !override_value->empty() && *override_value != "auto")
    choice.unknown_override = std::string(*override_value);
  const GraphicsFacts found = facts();
  if (!found.gpu_device) {
    choice.rendering = Rendering::Cpu;
    choice.reason = "no GPU device";
  } else if (!found.egl) {
    choice.rendering = Rendering::Cpu;
    choice.reason = "EGL unavailable";
  } else if (is_software_driver(found.egl_driver)) {
    choice.rendering = Rendering::Cpu;
    choice.reason = "software renderer " + found.egl_driver;
  } else {
    choice.rendering = Rendering::Gpu;
    choice.reason = "GPU driver " + (found.egl_driver.empty() ? found.egl_vendor : found.egl_driver);
  }
  return choice;
}

}  // namespace morvel::shell

// How the web view paints: the user's override first, then what the machine's graphics say.
#include <gtest/gtest.h>

#include "shell/rendering_mode.hpp"

namespace morvel::shell {
namespace {

// Runs choose_rendering over a table of override values and graphics facts, and checks for each
// row the rendering chosen, whether the override was reported as unknown, and that a reason is
// given. The facts reach the function only through a callback, so counting its calls shows whether
// the override settled the matter alone. A failure prints the name of its row.
struct Case {
  const char* name;
  std::optional<std::string_view> override_value;
  GraphicsFacts facts;
  Rendering expected;
  bool asks_the_machine;
  bool unknown_override;
};

TEST(RenderingMode, OverrideFirstThenSoftwareRenderersPaintWithTheCpu) {
  const GraphicsFacts none{};
  // This and the next two share a vendor and both flags, so the driver name alone has to tell the
  // software renderers from the GPU.
  const GraphicsFacts llvmpipe{true, true, "Mesa Project", "swrast"};
  const GraphicsFacts kms_swrast{true, true, "Mesa Project", "kms_swrast"};
  const GraphicsFacts intel{true, true, "Mesa Project", "iris"};
  const GraphicsFacts nvidia{true, true, "NVIDIA", ""};
  const GraphicsFacts no_egl{true, false, "", ""};
  const Case cases[] = {
      {"no device at all", std::nullopt, none, Rendering::Cpu, true, false},
      {"Mesa's software renderer", std::nullopt, llvmpipe, Rendering::Cpu, true, false},
      {"Mesa's software renderer on a display device", std::nullopt, kms_swrast, Rendering::Cpu, true, false},
      {"a device whose EGL fails", std::nullopt, no_egl, Rendering::Cpu, true, false},
      {"a Mesa GPU driver", std::nullopt, intel, Rendering::Gpu, true, false},
      {"a driver that gives no name", std::nullopt, nvidia, Rendering::Gpu, true, false},
      {"auto is the machine's choice", "auto", llvmpipe, Rendering::Cpu, true, false},
      {"empty is the machine's choice", "", intel, Rendering::Gpu, true, false},
      {"gpu kept on a software renderer", "gpu", llvmpipe, Rendering::Gpu, false, false},
      {"cpu chosen over a GPU", "cpu", intel, Rendering::Cpu, false, false},
      {"an unknown value is reported and the machine decides", "GPU", llvmpipe, Rendering::Cpu, true, true},
  };
  for (const Case& c : cases) {
    // Starts at zero for each row: "gpu" and "cpu" must leave it there, while no value, "", "auto"
    // and the unknown "GPU" must raise it to exactly one.
    int asked = 0;
    const RenderingChoice choice = choose_rendering(c.override_value, [&] {
      ++asked;
      return c.facts;
    });
    EXPECT_EQ(choice.rendering, c.expected) << c.name;
    EXPECT_EQ(asked, c.asks_the_machine ? 1 : 0) << c.name;
    EXPECT_EQ(choice.unknown_override.has_value(), c.unknown_override) << c.name;
    EXPECT_FALSE(choice.reason.empty()) << c.name;
  }
}

}  // namespace
}  // namespace morvel::shell

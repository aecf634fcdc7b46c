/*
 * Decides whether the web view paints with the GPU or the CPU and carries that into WebKit's
 * settings. rendering_choice hands probe_graphics to choose_rendering as a callable, so an
 * override of "gpu" or "cpu" skips the probe. The probe stops at a missing device or a failed EGL
 * start, and the fact left false there leads to the CPU. apply_rendering then acts on the choice
 * it is given.
 */
#include "shell/rendering_mode.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <epoxy/egl.h>
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace morvel::shell {
namespace {

bool any_entry_starting(const char* folder, std::string_view prefix) {
  std::error_code error;
  // With the error code, a folder that is missing or cannot be opened gives an empty range instead
  // of throwing, so the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().filename().string().starts_with(prefix)) return true;
  return false;
}

EGLDisplay window_egl_display() {
  GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
  if (display && GDK_IS_X11_DISPLAY(display))
    return eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(gdk_x11_display_get_xdisplay(display)));
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (display && GDK_IS_WAYLAND_DISPLAY(display))
    return eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(gdk_wayland_display_get_wl_display(display)));
#endif
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

// Matches anywhere in the name, so "kms_swrast" counts through "swrast"; an empty name gives
// false.
bool is_software_driver(std::string_view driver) {
  for (std::string_view name : {"swrast", "llvmpipe", "softpipe", "lavapipe"})
    if (driver.find(name) != std::string_view::npos) return true;
  return false;
}

GraphicsFacts probe_graphics() {
  GraphicsFacts facts;
  facts.gpu_device = any_entry_starting("/dev/dri", "renderD") || any_entry_starting("/dev/dri", "card") ||
                     std::filesystem::exists("/dev/nvidiactl");
  if (!facts.gpu_device) return facts;
  // Initialising EGL loads the driver but makes no context: a context would start
  // LLVM in a software renderer, which alone costs tens of milliseconds.
  EGLDisplay display = window_egl_display();
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return facts;
  facts.egl = true;
  if (const char* vendor = eglQueryString(display, EGL_VENDOR)) facts.egl_vendor = vendor;
  using DriverName = const char* (*)(EGLDisplay);
  // The extension is checked first because eglGetProcAddress may return a non-null pointer even
  // for a function the driver lacks.
  if (epoxy_has_egl_extension(display, "EGL_MESA_query_driver"))
    if (auto name = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName")))
      if (const char* driver = name(display)) facts.egl_driver = driver;
  eglTerminate(display);
  return facts;
}

const RenderingChoice& rendering_choice() {
  // The static's initialiser runs once, so later changes to the environment variable have no
  // effect and the warning is not repeated.
  static const RenderingChoice choice = [] {
    const char* value = std::getenv(kRenderingVariable);
    RenderingChoice made =
        choose_rendering(value ? std::optional<std::string_view>(value) : std::nullopt, probe_graphics);
    if (made.unknown_override)
      std::cerr << kRenderingVariable << ": unknown value \"" << *made.unknown_override
                << "\" (use gpu, cpu or auto); chosen by the machine: " << rendering_name(made.rendering) << "\n";
    return made;
  }();
  return choice;
}

void apply_rendering(WebKitSettings* settings, const RenderingChoice& choice) {
  // For Gpu the settings stay untouched, which keeps WebKit's own policy.
  if (choice.rendering == Rendering::Cpu)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

std::string_view rendering_name(Rendering rendering) { return rendering == Rendering::Cpu ? "cpu" : "gpu"; }

}  // namespace morvel::shell

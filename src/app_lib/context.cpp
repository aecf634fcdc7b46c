/*
 * Assembles the application context from compiled-in values, the embedded files and the grants for
 * the given services. make_context fills a config, checks the development address and the version
 * text, then moves every piece into one AppContext. Either check throws std::runtime_error before
 * a context exists, which run_with reports as a fatal failure with exit status 101.
 */
#include "app_lib/context.hpp"

#include <cmath>
#include <stdexcept>

#include <glib.h>

#include "app_lib/grants.hpp"
#include "shell/injected_scripts.hpp"

#ifndef MORVEL_VERSION_TEXT
#error "MORVEL_VERSION_TEXT is set by the build"
#endif
#ifndef MORVEL_UPDATER_ENDPOINT_TEXT
#define MORVEL_UPDATER_ENDPOINT_TEXT ""
#endif
#ifndef MORVEL_UPDATER_PUBKEY_TEXT
#define MORVEL_UPDATER_PUBKEY_TEXT ""
#endif

namespace morvel::app_lib {
namespace {

constexpr const char* kDevServerAddress = "http://localhost:5173";

// Parses only to learn whether the text is a valid address: the parsed result is released at once
// and the config keeps the plain text.
void check_address(const char* text) {
  GError* error = nullptr;
  GUri* uri = g_uri_parse(text, G_URI_FLAGS_NONE, &error);
  if (!uri) {
    // The message is copied first, because clearing the error frees its text.
    std::string message = error ? error->message : "invalid address";
    g_clear_error(&error);
    throw std::runtime_error("development server address: " + message);
  }
  g_uri_unref(uri);
}

// The product mark: a terracotta disc on transparent ground.
std::array<unsigned char, shell::kIconSize * shell::kIconSize * 4> make_icon() {
  std::array<unsigned char, shell::kIconSize * shell::kIconSize * 4> rgba{};
  // The centre lies between pixels when the side is even, and the radius leaves a one-pixel
  // margin: a side of 32 would give c = 15.5 and r = 15.
  const double c = (shell::kIconSize - 1) / 2.0, r = shell::kIconSize / 2.0 - 1;
  for (int y = 0; y < shell::kIconSize; ++y)
    for (int x = 0; x < shell::kIconSize; ++x) {
      const double d = std::hypot(x - c, y - c);
      // Smooths the rim over one pixel: full cover at r - 0.5 from the centre, none at r + 0.5,
      // and half exactly at r, which becomes alpha 128.
      const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
      unsigned char* px = &rgba[(y * shell::kIconSize + x) * 4];
      // The colour is the same in every pixel and not scaled by alpha; only the fourth byte draws
      // the disc.
      px[0] = 0xC8, px[1] = 0x5A, px[2] = 0x32;
      px[3] = static_cast<unsigned char>(std::lround(cover * 255));
    }
  return rgba;
}

}  // namespace

shell::AppContext make_context(embed::FileTable files, const shell::ServiceList& services) {
  shell::AppConfig config;
  config.product_name = "Morvel";
  config.identifier = "app.morvel.desktop";
  config.version_text = MORVEL_VERSION_TEXT;

  shell::WindowSettings main_window;
  main_window.title = config.product_name;
  config.windows.push_back(main_window);

  config.dev_server_address = kDevServerAddress;
  check_address(kDevServerAddress);

  config.services = shell::json::object();
  shell::json endpoints = shell::json::array();
  // Only a non-empty endpoint text is added, so the array holds one address or none.
  if (std::string_view(MORVEL_UPDATER_ENDPOINT_TEXT).size()) endpoints.push_back(MORVEL_UPDATER_ENDPOINT_TEXT);
  config.services["updater"] = {{"endpoints", endpoints}, {"pubkey", MORVEL_UPDATER_PUBKEY_TEXT}};
  config.services["deep-link"] = {{"desktop", {{"schemes", {"morvel"}}}}};

  auto version = parse_version(config.version_text);
  if (!version) throw std::runtime_error("package version is not a semantic version: " + config.version_text);
  shell::PackageInfo package{config.product_name, "app", *version, "", "A desktop recipe manager"};

  shell::GrantTable grants = make_grants(services);

  shell::AppContext context;
  // Moved only now, because the version check and the package above still read config.
  context.config = std::move(config);
  context.files = std::move(files);
  context.default_icon = make_icon();
  context.package = std::move(package);
  context.grants = std::move(grants);
  context.injected_scripts = shell::injected_scripts();
  return context;
}

}  // namespace morvel::app_lib

#include "services/updater/updater.hpp"

#include "services/updater/release_binding.hpp"
#include "services/updater/staged_install.hpp"

namespace morvel::updater {

nlohmann::json channelMessage(const DownloadEvent& event) {
  switch (event.kind) {
    case DownloadEvent::Kind::Started: {
      auto data = nlohmann::json::object();
      if (event.contentLength) data["contentLength"] = *event.contentLength;
      return {{"event", "Started"}, {"data", data}};
    }
    case DownloadEvent::Kind::Progress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", event.chunkLength}}}};
    case DownloadEvent::Kind::Finished:
      return {{"event", "Finished"}};
  }
  return nullptr;
}

nlohmann::json updateRecord(std::uint32_t rid, const OfferedUpdate& update) {
  auto orNull = [](const std::optional<std::string>& text) { return text ? nlohmann::json(*text) : nlohmann::json(); };
  return {
      {"rid", rid},
      {"currentVersion", update.currentVersion},
      {"version", update.version},
      {"date", orNull(update.date)},
      {"body", orNull(update.notes)},
      {"rawJson", update.rawJson},
  };
}

Outcome<std::optional<OfferedUpdate>> checkForUpdate(const UpdaterSettings& settings) {
  if (settings.pubkey.empty()) return Failure{"no update public key is configured in this build"};
  if (auto key = parsePublicKeyBase64(settings.pubkey); !key) return key.failure();
  if (settings.endpoints.empty()) return Failure{"no update address is configured in this build"};

  // Each address in turn; the first that answers with a readable manifest decides.
  Failure last{""};
  for (const auto& endpoint : settings.endpoints) {
    auto text = fetchText(endpoint, settings.addressPolicy, settings.manifestLimits);
    if (!text) {
      last = text.failure();
      continue;
    }
    auto manifest = parseManifest(text.value());
    if (!manifest) {
      last = manifest.failure();
      continue;
    }
    return offeredUpdate(manifest.value(), settings.currentVersion, settings.platform);
  }
  return last;
}

Status downloadAndInstall(const UpdaterSettings& settings, const OfferedUpdate& update,
                          const std::function<void(const DownloadEvent&)>& emit) {
  auto key = parsePublicKeyBase64(settings.pubkey);
  if (!key) return key.failure();
  // Before anything is fetched, so a read-only install fails at once and changes nothing.
  auto staged = StagedInstall::begin(settings.installedProgram);
  if (!staged) return staged.failure();

  TransferSink sink{
      .started = [&](std::optional<std::uint64_t> length) { emit(DownloadEvent::started(length)); },
      .chunk = [&](std::span<const std::byte> bytes) -> Status {
        if (auto written = staged.value().write(bytes); !written) return written;
        emit(DownloadEvent::progress(bytes.size()));
        return Done{};
      },
  };
  if (auto done = transfer(update.url, settings.addressPolicy, settings.packageLimits, sink); !done) return done;
  emit(DownloadEvent::finished());

  if (auto flushed = staged.value().finish(); !flushed) return flushed;
  if (auto verified =
          verifyPackage(key.value(), update.signature, staged.value().stagedPath(), update.version, settings.platform);
      !verified)
    return verified;
  return staged.value().commit();
}

}  // namespace morvel::updater

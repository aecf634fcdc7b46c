/*
 * Finds an update to offer and installs one that was offered. check_for_update turns the first
 * readable manifest into an offer or nothing; download_and_install streams that offer's package
 * into a staged file, verifies the file and commits it. The two JSON functions shape events and
 * offers for the page.
 */
#include "services/updater/updater.hpp"

#include "services/updater/release_binding.hpp"
#include "services/updater/staged_install.hpp"

namespace morvel::updater {

nlohmann::json channel_message(const DownloadEvent& event) {
  switch (event.kind) {
    case DownloadEvent::Kind::Started: {
      auto data = nlohmann::json::object();
      // The key is left out, not set to null, when the length is unknown.
      if (event.content_length) data["contentLength"] = *event.content_length;
      return {{"event", "Started"}, {"data", data}};
    }
    case DownloadEvent::Kind::Progress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}};
    case DownloadEvent::Kind::Finished:
      return {{"event", "Finished"}};
  }
  return nullptr;
}

nlohmann::json update_record(std::uint32_t rid, const OfferedUpdate& update) {
  // A missing date or missing notes become JSON null, so both keys are present in each record.
  auto or_null = [](const std::optional<std::string>& text) { return text ? nlohmann::json(*text) : nlohmann::json(); };
  return {
      {"rid", rid},
      {"currentVersion", update.current_version},
      {"version", update.version},
      {"date", or_null(update.date)},
      {"body", or_null(update.notes)},
      {"rawJson", update.raw_json},
  };
}

Outcome<std::optional<OfferedUpdate>> check_for_update(const UpdaterSettings& settings) {
  if (settings.pubkey.empty()) return Failure{"no update public key is configured in this build"};
  // Parsed here only to report an unusable key before any request; download_and_install parses it
  // again for its own use.
  if (auto key = parse_public_key_base64(settings.pubkey); !key) return key.failure();
  if (settings.endpoints.empty()) return Failure{"no update address is configured in this build"};

  // Each address in turn; the first that answers with a readable manifest decides.
  Failure last{""};
  for (const auto& endpoint : settings.endpoints) {
    auto text = fetch_text(endpoint, settings.address_policy, settings.manifest_limits);
    if (!text) {
      last = text.failure();
      continue;
    }
    auto manifest = parse_manifest(text.value());
    if (!manifest) {
      last = manifest.failure();
      continue;
    }
    // Whatever this gives ends the search. Later addresses stand in for one that failed and are
    // not asked whether they have a newer version.
    return offered_update(manifest.value(), settings.current_version, settings.platform);
  }
  // Reached only when each address has failed, so this is the last one's failure; an empty list
  // was refused above, so the blank starting text is not returned.
  return last;
}

Status download_and_install(const UpdaterSettings& settings, const OfferedUpdate& update,
                            const std::function<void(const DownloadEvent&)>& emit) {
  auto key = parse_public_key_base64(settings.pubkey);
  if (!key) return key.failure();
  // Before anything is fetched, so a read-only install fails at once and changes nothing.
  auto staged = StagedInstall::begin(settings.installed_program);
  // From here on an early return destroys `staged`, which removes the temporary file as long as
  // commit has not succeeded.
  if (!staged) return staged.failure();

  TransferSink sink{
      .started = [&](std::optional<std::uint64_t> length) { emit(DownloadEvent::started(length)); },
      .chunk = [&](std::span<const std::byte> bytes) -> Status {
        // Writing comes before the event, so progress counts only bytes the staged file took; a
        // failed write is returned to stop the transfer.
        if (auto written = staged.value().write(bytes); !written) return written;
        emit(DownloadEvent::progress(bytes.size()));
        return Done{};
      },
  };
  if (auto done = transfer(update.url, settings.address_policy, settings.package_limits, sink); !done) return done;
  // Finished marks the end of the download only: the flush, the verification or the rename can
  // still fail after the page has seen it.
  emit(DownloadEvent::finished());

  if (auto flushed = staged.value().finish(); !flushed) return flushed;
  // Verification reads the staged file by its path, so it has to come after finish, and before
  // commit puts that file in the installed program's place.
  if (auto verified = verify_package(key.value(), update.signature, staged.value().staged_path(), update.version,
                                     settings.platform);
      !verified)
    return verified;
  return staged.value().commit();
}

}  // namespace morvel::updater

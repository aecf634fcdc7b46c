/*
 * Answers "read_file" by checking the payload on the calling thread, then reading and encoding the
 * file on a detached thread of its own. That thread sends the reply, so replies can come in
 * another order than the calls.
 */
#include "services/fs/fs_service.hpp"

#include <thread>

#include "base/base64.hpp"
#include "services/fs/read_file.hpp"

namespace morvel::files {
namespace {

class FsService final : public shell::Service {
 public:
  explicit FsService(ReadablePaths& readable) : readable_(readable) {}
  std::string_view name() const override { return "fs"; }
  std::vector<std::string_view> commands() const override { return {"read_file"}; }

  void handle(shell::Call call, shell::Reply reply) override {
    const auto& payload = call.payload;
    if (!payload.is_object() || !payload.contains("path") || !payload["path"].is_string())
      return reply.reject("invalid request: path is missing");
    std::string path = payload["path"].get<std::string>();
    // Files can be large: read them off the main thread.
    std::thread([&readable = readable_, path = std::move(path), reply] {
      // The thread holds a reference to the path list and copies of the rest, never `this`, so it
      // may outlive the service but not the list.
      auto result = read_picked_file(readable, path);
      if (result)
        reply.resolve(base64_encode(result.value()));
      else
        reply.reject(result.error());
    }).detach();
  }

 private:
  ReadablePaths& readable_;
};

}  // namespace

std::unique_ptr<shell::Service> make_fs_service(ReadablePaths& readable) {
  return std::make_unique<FsService>(readable);
}

}  // namespace morvel::files

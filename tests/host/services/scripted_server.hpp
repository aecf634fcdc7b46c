#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 whose routes write their answer by hand,
// piece by piece, so a test can stream a body, pause mid-way, and see whether
// the client hung up.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvel::testing {

struct SeenRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

class Exchange {
 public:
  explicit Exchange(int socket) : socket_(socket) {}
  // False once the client has closed its end.
  bool write(const std::string& bytes);
  // Waits up to `ms` for the client to close; true when it did.
  bool client_closed_within(int ms);

 private:
  int socket_;
};

class ScriptedServer {
 public:
  using Route = std::function<void(const SeenRequest&, Exchange&)>;

  ScriptedServer();
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  void route(const std::string& path, Route route);
  std::string url(const std::string& path) const;
  std::vector<SeenRequest> seen();

 private:
  void accept();
  void serve(int socket);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<SeenRequest> seen_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// "HTTP/1.1 <status>" with the given headers, a Content-Length and the body.
std::string plain_response(int status, const std::string& reason, const std::string& body,
                           const std::vector<std::string>& headers = {});

}  // namespace morvel::testing

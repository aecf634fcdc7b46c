#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests: fixed answers
// by path, with or without a length header, and redirects.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace morvel::updater::testing {

struct Answer {
  int status = 200;
  std::string body;
  bool send_length = true;
  std::string location;  // for redirects
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  void serve(const std::string& path, Answer answer);
  std::string url(const std::string& path) const;
  int requests_for(const std::string& path);

 private:
  void run();
  void answer(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> requests_;
  std::thread thread_;
};

}  // namespace morvel::updater::testing

#pragma once
// Which requests the database route takes on at all, decided on the thread that
// takes them in, before anything reads their bodies. WebKit holds a request's
// whole body in the program until the request is answered, so a request that is
// to be refused is refused at once: one that names no open connection of its
// window, and a write while its connection has one under way. The store's worker
// makes one call at a time and waits for each answer, so it never meets the second.

#include <map>
#include <mutex>
#include <string>

namespace morvel::dbfile {

class Admission {
 public:
  // A connection the route opened for `window`, and its end.
  void opened(const std::string& token, const std::string& window);
  void closed(const std::string& token);
  bool connected(const std::string& token, const std::string& window);

  // Takes the connection's one write; false when it has one under way (or is gone).
  bool startWrite(const std::string& token);
  void endWrite(const std::string& token);

 private:
  struct Connection {
    std::string window;
    bool writing = false;
  };
  std::mutex mutex_;
  std::map<std::string, Connection> connections_;
};

}  // namespace morvel::dbfile

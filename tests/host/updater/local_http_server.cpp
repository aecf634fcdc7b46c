/*
 * Serves fixed answers to the updater's tests from one background thread, which handles clients
 * one after another and closes each connection after its answer. Tests register answers and read
 * request counts from their own thread, so both maps are guarded by mutex_. The constructor
 * returns with the port already listening, so url() can be used at once.
 */
#include "local_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace morvel::updater::testing {
namespace {

// Repeats send until everything is out, since one call may take only part of the data. If the
// client has hung up it gives up silently, and MSG_NOSIGNAL keeps that from ending the process
// with SIGPIPE.
void send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Binding to port 0 lets the kernel choose a free port, which getsockname then writes into
  // address.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  port_ = ntohs(address.sin_port);
  // The thread starts last, once listener_ and port_ are set.
  thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
  stopping_ = true;
  // The thread leaves its loop after its current client or poll wait, and only then is the
  // listener closed, so run() never polls a closed descriptor.
  thread_.join();
  ::close(listener_);
}

void LocalHttpServer::serve(const std::string& path, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LocalHttpServer::requests_for(const std::string& path) {
  std::lock_guard lock(mutex_);
  // A path that was never requested is inserted with a count of 0 and gives 0.
  return requests_[path];
}

void LocalHttpServer::run() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The 50 ms limit makes the loop look at stopping_ regularly even when no client comes.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    ::close(client);
  }
}

void LocalHttpServer::answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    auto n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // Takes the text between the first two spaces: in "GET /manifest.json HTTP/1.1" start is 4 and
  // the next space is at 18, giving the 14 characters of "/manifest.json". A query would stay part
  // of the path.
  auto start = request.find(' ') + 1;
  auto path = request.substr(start, request.find(' ', start) - start);

  Answer found{.status = 404, .body = "not here"};
  {
    std::lock_guard lock(mutex_);
    // Requests are counted even when no answer is registered. The answer is copied so that sending
    // happens without the lock.
    ++requests_[path];
    if (auto it = answers_.find(path); it != answers_.end()) found = it->second;
  }
  std::string head = "HTTP/1.1 " + std::to_string(found.status) + " " + reason(found.status) + "\r\n";
  head += "Connection: close\r\n";
  if (!found.location.empty()) head += "Location: " + found.location + "\r\n";
  // Without a length header, the client learns where the body ends only from the connection being
  // closed.
  if (found.send_length) head += "Content-Length: " + std::to_string(found.body.size()) + "\r\n";
  head += "\r\n";
  send_all(client, head);
  // In pieces, as a real server's body arrives.
  for (std::size_t at = 0; at < found.body.size(); at += 32 * 1024) send_all(client, found.body.substr(at, 32 * 1024));
}

}  // namespace morvel::updater::testing

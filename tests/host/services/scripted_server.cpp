/*
 * Runs a loopback HTTP server for tests. One thread accepts connections and gives each a thread of
 * its own, which reads one request, records it, lets the matching route write the raw answer
 * through an Exchange, and closes the socket. The test and these threads share the routes and the
 * recorded requests, so mutex_ guards both.
 */
#include "scripted_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace morvel::testing {

bool Exchange::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, so the loop resumes at done. MSG_NOSIGNAL turns a
    // write to a closed connection into an error return instead of a SIGPIPE that would end the
    // test process.
    ssize_t n = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool Exchange::client_closed_within(int ms) {
  pollfd p{socket_, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return false;
  char c;
  // A readable socket means either waiting data or a close. Peeking tells them apart without
  // consuming anything: 0 or an error counts as closed, while a pending byte gives false at once,
  // before ms has run out.
  return ::recv(socket_, &c, 1, MSG_PEEK) <= 0;
}

ScriptedServer::ScriptedServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays 0, so the kernel picks a free one; getsockname below reads it back for url().
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0)
    throw std::runtime_error("test server cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept(); });
}

ScriptedServer::~ScriptedServer() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  // The accept thread is the one that appends to connections_, so it has to end before the loop
  // walks that vector. Joining the rest waits for routes still running.
  acceptor_.join();
  for (auto& t : connections_) t.join();
}

void ScriptedServer::route(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::string ScriptedServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<SeenRequest> ScriptedServer::seen() {
  std::lock_guard lock(mutex_);
  return seen_;
}

void ScriptedServer::accept() {
  while (!stopping_) {
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, client] { serve(client); });
  }
}

void ScriptedServer::serve(int socket) {
  std::string data;
  char buf[8192];
  size_t head_end;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(socket, buf, sizeof buf, 0);
    if (n <= 0) {
      ::close(socket);
      return;
    }
    data.append(buf, static_cast<size_t>(n));
  }
  SeenRequest request;
  std::string head = data.substr(0, head_end);
  size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  size_t s1 = first.find(' '), s2 = first.rfind(' ');
  request.method = first.substr(0, s1);
  request.target = first.substr(s1 + 1, s2 - s1 - 1);
  // head stops before the blank line, so its last header has no CRLF after it; the loop then takes
  // the end of head as the line's end, and pos moves past it.
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    pos = end + 2;
  }
  size_t length = request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
  // The reads for the head may already have brought in part of the body; only the remainder is
  // received below.
  request.body = data.substr(head_end + 4);
  while (request.body.size() < length) {
    ssize_t n = ::recv(socket, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.body.append(buf, static_cast<size_t>(n));
  }
  Route route;
  {
    std::lock_guard lock(mutex_);
    seen_.push_back(request);
    // Routes are matched without the query: "/a?b=1" finds the route "/a", while seen() keeps the
    // full target. The route is copied so that it runs after the lock is released and may block
    // without holding up other connections.
    auto it = routes_.find(request.target.substr(0, request.target.find('?')));
    if (it != routes_.end()) route = it->second;
  }
  Exchange exchange(socket);
  if (route)
    route(request, exchange);
  else
    exchange.write(plain_response(404, "Not Found", "no route"));
  ::shutdown(socket, SHUT_WR);
  ::close(socket);
}

std::string plain_response(int status, const std::string& reason, const std::string& body,
                           const std::vector<std::string>& headers) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const auto& h : headers) out += h + "\r\n";
  out += "Connection: close\r\n";
  // Responses with status 204 or 304 have no body, so no length is announced for them.
  if (status != 204 && status != 304) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "\r\n" + body;
  return out;
}

}  // namespace morvel::testing

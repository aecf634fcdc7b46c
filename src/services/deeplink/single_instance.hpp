#pragma once
// One running program per user, over the session bus: the first start owns a
// well-known name and takes link lists on it; a later start hands its links
// to the owner and leaves.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvel::deeplink {

class SingleInstance {
 public:
  using OnLinks = std::function<void(std::vector<std::string> links)>;
  enum class Role { Primary, Secondary, Alone };

  // `on_links` runs on the thread whose main context was current at claim
  // time (the main thread). Alone: no session bus, so no hand-over either way.
  static std::unique_ptr<SingleInstance> claim(const std::string& bus_name, OnLinks on_links);
  ~SingleInstance();

  Role role() const { return role_; }
  // Secondary only: hands the links to the owner; false when it did not answer.
  bool hand_over(const std::vector<std::string>& links);
  // Primary only: gives the name up so that a restarted program can own it.
  void release();

  struct Impl;

 private:
  explicit SingleInstance(std::unique_ptr<Impl> impl, Role role);
  std::unique_ptr<Impl> impl_;
  Role role_;
};

}  // namespace morvel::deeplink

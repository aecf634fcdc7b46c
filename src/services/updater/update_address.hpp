#pragma once
// Which addresses the updater may fetch from: HTTPS only. Builds made for
// tests may also allow plain HTTP to this machine's loopback address.

#include <string_view>

#include "base/outcome.hpp"

namespace morvel::updater {

struct AddressPolicy {
  bool allow_loopback_http = false;
};

Status check_update_address(std::string_view url, AddressPolicy policy);

}  // namespace morvel::updater

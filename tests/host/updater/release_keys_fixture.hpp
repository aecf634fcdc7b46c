#pragma once
// Tests that need the configured release key and another one; both are made
// once per test suite, since making a key pair runs the minisign tool.

#include <gtest/gtest.h>

#include <memory>

#include "release_key.hpp"

namespace morvel::updater::testing {

class WithReleaseKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    configured = std::make_unique<ReleaseKey>();
    other = std::make_unique<ReleaseKey>();
  }
  static void TearDownTestSuite() {
    configured.reset();
    other.reset();
  }
  static inline std::unique_ptr<ReleaseKey> configured;
  static inline std::unique_ptr<ReleaseKey> other;
};

}  // namespace morvel::updater::testing

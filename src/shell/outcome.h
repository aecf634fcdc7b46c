/*
 * Holds either a value or a Failure in one variant. Ask ok() before reading: value() on a failure,
 * or error() on a value, throws std::bad_variant_access.
 */
#pragma once
// A value, or the text the page sees when a step fails.

#include <string>
#include <utility>
#include <variant>

namespace morvel::shell {

struct Failure {
  std::string message;
};

struct Done {};

template <class T>
class Outcome {
 public:
  // Both constructors are implicit, so a function can simply return a value or a Failure.
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const std::string& error() const { return std::get<Failure>(state_).message; }
  Failure failure() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

using Status = Outcome<Done>;

}  // namespace morvel::shell

#pragma once
// A value, or the text the page sees when a step fails: the one result type of the host.

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace morvel {

struct Failure {
  std::string message;
};

struct Done {};

template <class T>
class Outcome {
 public:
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

// The page's own input inside an error text: at most `limit` bytes of it (cut on a
// character boundary), so a huge input cannot come back as a huge error.
inline std::string quoted_input(std::string_view input, std::size_t limit = 200) {
  if (input.size() <= limit) return std::string(input);
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(input[cut]) & 0xC0) == 0x80) --cut;
  return std::string(input.substr(0, cut)) + "... (" + std::to_string(input.size()) + " bytes)";
}

}  // namespace morvel

#pragma once
// Read answers a requester has not yet shown it read to the end. WebKit takes an
// answer from the program at once and keeps it until the page takes it, so the
// program cannot see when it has gone; only the requester can say. Each answer
// ends in a random receipt, which the requester sends back with its next call once
// it has read the answer; until then the answer counts against the requester, and
// a read that would take it past the limit is refused.

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::dbfile {

// A receipt is this many hexadecimal digits.
inline constexpr std::size_t kReceiptLength = 32;

class UnreadAnswers {
 public:
  explicit UnreadAnswers(std::size_t limit) : limit_(limit) {}

  // The receipt of a new answer of `bytes` to `requester`; nothing when its unread
  // answers would then hold more than the limit (and it has any).
  std::optional<std::string> owe(const std::string& requester, std::size_t bytes);
  // The requester has read the answer with this receipt; any other text does nothing.
  void confirm(const std::string& requester, std::string_view receipt);
  // The requester is gone: nothing of it is waiting anywhere.
  void forget(const std::string& requester);
  std::size_t unread(const std::string& requester);
  std::size_t limit() const { return limit_; }

 private:
  const std::size_t limit_;
  std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::size_t, std::less<>>> owed_;
};

// 32 hexadecimal digits of the system's random source; nothing when it fails.
std::optional<std::string> random_hex16();

}  // namespace morvel::dbfile

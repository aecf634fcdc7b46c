/*
 * Books the bytes each requester has not yet confirmed: owe checks the limit and issues a receipt,
 * confirm strikes that entry, and forget drops the requester's whole account.
 */
#include "services/dbfile/unread_answers.hpp"

#include <sys/random.h>

#include <cerrno>

namespace morvel::dbfile {

std::optional<std::string> random_hex16() {
  unsigned char random[16];
  for (std::size_t got = 0; got < sizeof random;) {
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from what it has.
    ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : random) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::optional<std::string> UnreadAnswers::owe(const std::string& requester, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  auto& owed = owed_[requester];
  std::size_t unread = 0;
  for (const auto& [receipt, size] : owed) unread += size;
  // With a limit of 100 and 60 unread, 40 more pass and 41 are refused; with nothing unread, even
  // 150 pass.
  if (!owed.empty() && unread + bytes > limit_) return std::nullopt;
  auto receipt = random_hex16();
  // Without a receipt nothing is booked, since no confirm could ever strike it.
  if (receipt) owed.emplace(*receipt, bytes);
  return receipt;
}

void UnreadAnswers::confirm(const std::string& requester, std::string_view receipt) {
  std::lock_guard lock(mutex_);
  auto it = owed_.find(requester);
  if (it == owed_.end()) return;
  if (auto answer = it->second.find(receipt); answer != it->second.end()) it->second.erase(answer);
}

void UnreadAnswers::forget(const std::string& requester) {
  std::lock_guard lock(mutex_);
  owed_.erase(requester);
}

std::size_t UnreadAnswers::unread(const std::string& requester) {
  std::lock_guard lock(mutex_);
  std::size_t unread = 0;
  if (auto it = owed_.find(requester); it != owed_.end())
    for (const auto& [receipt, size] : it->second) unread += size;
  return unread;
}

}  // namespace morvel::dbfile

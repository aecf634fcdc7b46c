#include "transfer.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "status_text.hpp"
#include "url_scope.hpp"

namespace morvel::http {
namespace {

constexpr const char* kCancelled = "request cancelled";

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return std::string(s);
}

void removeHeaders(Headers& headers, std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [&](const auto& h) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equalsIgnoreCase(h.first, n); });
  });
}

bool isFollowedRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

struct Transfer::Hop {
  Transfer* self = nullptr;
  long status = 0;
  std::string statusText;
  Headers headers;
  std::optional<std::string> location;
  bool headersDone = false;
  bool redirect = false;
  std::string url;
  std::uint64_t moved = 0;
  std::chrono::steady_clock::time_point lastActivity;
  bool idle = false;
  bool overdue = false;
  std::size_t headBytes = 0;
  bool headTooLarge = false;
};

std::shared_ptr<Transfer> Transfer::start(RequestSpec spec, UrlPatterns scope, const Limits& limits, Post post,
                                          std::shared_ptr<void> slot, std::function<void()> finished) {
  auto transfer = std::make_shared<Transfer>(std::move(spec), std::move(scope), limits, std::move(post));
  transfer->slot_ = std::move(slot);
  std::thread([transfer, finished = std::move(finished)]() mutable { transfer->run(std::move(finished)); }).detach();
  return transfer;
}

Transfer::Transfer(RequestSpec spec, UrlPatterns scope, const Limits& limits, Post post)
    : spec_(std::move(spec)),
      scope_(std::move(scope)),
      limits_(limits),
      post_(std::move(post)),
      deadline_(std::chrono::steady_clock::now() + limits.totalTimeout) {}

void Transfer::run(std::function<void()> finished) {
  if (performHops()) endBody();
  if (finished) finished();
}

bool Transfer::performHops() {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) {
    fail("request failed: could not start a transfer");
    return false;
  }
  RequestSpec current = spec_;
  for (int redirects = 0;; ++redirects) {
    curl_easy_reset(easy.get());
    CURL* c = easy.get();
    Hop hop;
    hop.self = this;
    hop.url = current.url;
    char errorText[CURL_ERROR_SIZE] = {0};

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    for (const auto& [name, value] : current.headers) {
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      headerList.reset(curl_slist_append(headerList.release(), line.c_str()));
    }

    curl_easy_setopt(c, CURLOPT_URL, current.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(kNetworkPiece));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    if (current.method == "GET") {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (current.method == "HEAD") {
      curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, current.method.c_str());
    }
    if (current.body) {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(current.body->size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, current.body->data());
    }

    curl_easy_setopt(c, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(
        c, CURLOPT_HEADERFUNCTION, +[](char* d, size_t s, size_t n, void* h) -> size_t {
          auto* hp = static_cast<Hop*>(h);
          return hp->self->onHeaderLine(d, s * n, *hp);
        });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* h) -> size_t {
          auto* hp = static_cast<Hop*>(h);
          return hp->self->onBodyBytes(d, s * n, *hp);
        });
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &hop);
    curl_easy_setopt(
        c, CURLOPT_XFERINFOFUNCTION, +[](void* h, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) -> int {
          auto* hp = static_cast<Hop*>(h);
          return hp->self->onProgress(static_cast<std::uint64_t>(down + up), *hp) ? 0 : 1;
        });

    hop.lastActivity = std::chrono::steady_clock::now();
    CURLcode rc = curl_easy_perform(c);
    if (cancelled()) {
      fail(kCancelled);
      return false;
    }
    if (hop.idle) {
      fail("request timed out: nothing received for " + std::to_string(limits_.idleTimeout.count()) + " ms");
      return false;
    }
    if (hop.overdue) {
      fail("request timed out: not finished within " + std::to_string(limits_.totalTimeout.count()) + " ms");
      return false;
    }
    // curl refuses a single header line past its own bound as running out of memory.
    if (hop.headTooLarge || (rc == CURLE_OUT_OF_MEMORY && !hop.headersDone)) {
      fail("response headers too large (more than " + std::to_string(limits_.maxHeaderBytes) + " bytes)");
      return false;
    }
    if (rc != CURLE_OK) {
      std::string detail = errorText[0] ? errorText : curl_easy_strerror(rc);
      if (rc == CURLE_OPERATION_TIMEDOUT)
        fail("request timed out: " + detail);
      else
        fail("request failed: " + detail);
      return false;
    }
    if (!hop.redirect) return true;

    if (redirects + 1 > limits_.maxRedirects) {
      fail("too many redirects (more than " + std::to_string(limits_.maxRedirects) + ")");
      return false;
    }
    auto target = resolveLocation(current.url, *hop.location);
    if (!target) {
      fail("invalid redirect address: " + quoted_input(*hop.location));
      return false;
    }
    auto next = inScopeUrl(*target);
    if (!next || !scope_.permits(*next)) {
      fail(scopeRefusal(*target));
      return false;
    }
    bool toGet = hop.status == 303 ? current.method != "HEAD"
                                   : (hop.status == 301 || hop.status == 302) && current.method == "POST";
    if (toGet) {
      current.method = "GET";
      current.body.reset();
      removeHeaders(current.headers,
                    {"Content-Type", "Content-Length", "Content-Encoding", "Content-Language", "Content-Location"});
    }
    if (!sameOrigin(current.url, *next))
      removeHeaders(current.headers, {"Authorization", "Cookie", "Proxy-Authorization"});
    current.url = *next;
  }
}

std::size_t Transfer::onHeaderLine(const char* data, std::size_t size, Hop& hop) {
  std::string_view line(data, size);
  if (hop.headersDone) return size;  // trailers
  // Interim responses and redirects count too: one hop's whole head is bounded.
  hop.headBytes += size;
  if (hop.headBytes > limits_.maxHeaderBytes) {
    hop.headTooLarge = true;
    return 0;
  }
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response begins (after a 1xx one, say): start its head afresh.
    hop.headers.clear();
    hop.location.reset();
    auto firstSpace = line.find(' ');
    std::string_view rest = firstSpace == std::string_view::npos ? "" : line.substr(firstSpace + 1);
    hop.status = std::strtol(std::string(rest.substr(0, 3)).c_str(), nullptr, 10);
    hop.statusText = rest.size() > 3 ? trim(rest.substr(3)) : "";
    if (hop.statusText.empty()) hop.statusText = canonicalReason(hop.status);
    return size;
  }
  if (trim(line).empty()) {
    if (hop.status >= 100 && hop.status < 200) return size;  // interim response
    hop.headersDone = true;
    if (isFollowedRedirect(hop.status) && hop.location) {
      hop.redirect = true;
      return size;
    }
    publishHead(ResponseHead{hop.status, hop.statusText, hop.url, hop.headers});
    return size;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) {
    if (!hop.headers.empty() && (line.front() == ' ' || line.front() == '\t'))
      hop.headers.back().second += " " + trim(line);  // folded continuation
    return size;
  }
  std::string name = trim(line.substr(0, colon));
  std::string value = trim(line.substr(colon + 1));
  if (equalsIgnoreCase(name, "Location")) hop.location = value;
  hop.headers.emplace_back(std::move(name), std::move(value));
  return size;
}

std::size_t Transfer::onBodyBytes(const char* data, std::size_t size, Hop& hop) {
  if (hop.redirect) return size;  // the redirect's own body is never shown
  std::unique_lock lock(mutex_);
  if (!drained_.wait_until(lock, deadline_, [&] { return cancelled_ || buffer_.size() < kHighWater; })) {
    hop.overdue = true;
    return 0;
  }
  if (cancelled_) return 0;
  if (received_ + size > limits_.maxBodyBytes) {
    bodyError_ = "response body is larger than the limit of " + std::to_string(limits_.maxBodyBytes) + " bytes";
    return 0;
  }
  received_ += size;
  // Room for a full buffer once, so growth never doubles it.
  if (buffer_.capacity() < kHighWater + kNetworkPiece) buffer_.reserve(kHighWater + kNetworkPiece);
  buffer_.insert(buffer_.end(), data, data + size);
  hop.lastActivity = std::chrono::steady_clock::now();  // time spent waiting on the page is not idle
  if (waitingChunk_) answerChunkLocked(lock);
  return size;
}

bool Transfer::onProgress(std::uint64_t moved, Hop& hop) {
  if (cancelled()) return false;
  auto now = std::chrono::steady_clock::now();
  if (now >= deadline_) {
    hop.overdue = true;
    return false;
  }
  if (moved != hop.moved) {
    hop.moved = moved;
    hop.lastActivity = now;
  } else if (now - hop.lastActivity > limits_.idleTimeout) {
    hop.idle = true;
    return false;
  }
  return true;
}

bool Transfer::cancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void Transfer::publishHead(ResponseHead head) {
  HeadReply reply;
  {
    std::lock_guard lock(mutex_);
    head_ = Outcome<ResponseHead>(head);
    reply = std::move(waitingHead_);
    waitingHead_ = nullptr;
  }
  if (reply) post_([reply = std::move(reply), head = std::move(head)]() mutable { reply(std::move(head)); });
}

void Transfer::fail(const std::string& message) {
  HeadReply headReply;
  ChunkReply chunkReply;
  std::string text;
  {
    std::lock_guard lock(mutex_);
    // A size-cap refusal set while receiving wins over curl's write error.
    text = bodyError_.value_or(message);
    if (!head_) {
      head_ = Outcome<ResponseHead>(Failure{text});
      headReply = std::move(waitingHead_);
      waitingHead_ = nullptr;
    }
    bodyError_ = text;
    ended_ = true;
    chunkReply = std::move(waitingChunk_);
    waitingChunk_ = nullptr;
    buffer_.clear();
  }
  if (headReply) post_([headReply = std::move(headReply), text] { headReply(Failure{text}); });
  if (chunkReply) post_([chunkReply = std::move(chunkReply), text] { chunkReply(Failure{text}); });
}

void Transfer::endBody() {
  std::unique_lock lock(mutex_);
  ended_ = true;
  if (waitingChunk_) answerChunkLocked(lock);
}

void Transfer::answerChunkLocked(std::unique_lock<std::mutex>& lock) {
  ChunkReply reply = std::move(waitingChunk_);
  waitingChunk_ = nullptr;
  Outcome<BodyChunk> answer = Failure{""};
  if (!buffer_.empty()) {
    BodyChunk chunk;
    if (buffer_.size() <= kMaxChunk) {
      chunk.bytes.swap(buffer_);
    } else {
      chunk.bytes.assign(buffer_.begin(), buffer_.begin() + kMaxChunk);
      buffer_.erase(buffer_.begin(), buffer_.begin() + kMaxChunk);
    }
    answer = std::move(chunk);
    drained_.notify_all();
  } else if (bodyError_) {
    answer = Failure{*bodyError_};
  } else {
    answer = BodyChunk{{}, true};
  }
  lock.unlock();
  post_([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
  lock.lock();
}

void Transfer::whenHead(HeadReply reply) {
  std::unique_lock lock(mutex_);
  if (head_) {
    auto answer = *head_;
    lock.unlock();
    post_([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
    return;
  }
  if (waitingHead_) {
    lock.unlock();
    post_([reply = std::move(reply)] { reply(Failure{"the response head is already awaited"}); });
    return;
  }
  waitingHead_ = std::move(reply);
}

void Transfer::readChunk(ChunkReply reply) {
  std::unique_lock lock(mutex_);
  if (waitingChunk_) {
    lock.unlock();
    post_([reply = std::move(reply)] { reply(Failure{"a read of this body is already waiting"}); });
    return;
  }
  waitingChunk_ = std::move(reply);
  if (!buffer_.empty() || ended_) answerChunkLocked(lock);
}

void Transfer::cancel() {
  {
    std::lock_guard lock(mutex_);
    if (ended_ && !bodyError_) {
      // Finished already: nothing to stop, later reads simply fail.
      bodyError_ = kCancelled;
      buffer_.clear();
      return;
    }
    cancelled_ = true;
  }
  drained_.notify_all();
}

}  // namespace morvel::http

#include "db_route.hpp"

#include <charconv>
#include <functional>
#include <map>
#include <variant>

namespace morvel::dbfile {
namespace {

shell::SchemeResponse answer(int status, std::string body, std::string type = "text/plain; charset=utf-8") {
  shell::SchemeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", std::move(type)}, {"Cache-Control", "no-store"}};
  response.body = std::move(body);
  return response;
}

std::map<std::string, std::string> queryOf(std::string_view query) {
  std::map<std::string, std::string> fields;
  while (!query.empty()) {
    auto amp = query.find('&');
    auto pair = query.substr(0, amp);
    auto eq = pair.find('=');
    if (eq != std::string_view::npos) fields.emplace(pair.substr(0, eq), pair.substr(eq + 1));
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return fields;
}

// One readv range: [u64 LE offset][u32 LE length].
constexpr std::size_t kRangeRecord = 12;

std::uint64_t readLe(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

template <class T>
std::optional<T> number(const std::map<std::string, std::string>& fields, const std::string& key) {
  auto it = fields.find(key);
  if (it == fields.end()) return std::nullopt;
  T value{};
  const auto& text = it->second;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

shell::SchemeResponse fromResult(const FileResult& result, std::string type = "text/plain; charset=utf-8") {
  if (!result.ok) return answer(500, result.error);
  return answer(200, result.data, std::move(type));
}

// A request from elsewhere carries its Origin. WebKit leaves the header out of
// our page's and its workers' own requests to the scheme, so those must at
// least name our page (or a worker it made from a blob) as their referrer.
bool fromOurPage(const shell::SchemeRequest& request) {
  const std::string page(shell::kPageOrigin);
  if (auto origin = request.header("origin")) return *origin == page;
  auto referer = request.header("referer");
  return referer && (referer->starts_with(page + "/") || referer->starts_with("blob:" + page + "/"));
}

// A read's answer, counted against its requester until it confirms having read it.
shell::SchemeResponse owedRead(UnreadAnswers& unread, const std::string& token, std::size_t bytes,
                               const std::function<shell::SchemeResponse()>& read) {
  auto receipt = unread.owe(token, bytes + kReceiptLength);
  if (!receipt)
    return answer(429, "too many read answers not yet read: " + std::to_string(unread.unread(token)) +
                           " bytes of this connection's earlier answers are unconfirmed (at most " +
                           std::to_string(unread.limit()) + "); read them to their end first");
  auto response = read();
  if (response.status != 200) {
    unread.confirm(token, *receipt);  // nothing to read
    return response;
  }
  response.body += *receipt;
  return response;
}

}  // namespace

namespace {

// What every request names before its operation runs.
struct Head {
  std::string file;
  std::map<std::string, std::string> query;
  std::string op;
  std::string token;  // empty for a connect
};

// The request's checks that need neither its body nor its files: a refusal, or its head.
std::variant<shell::SchemeResponse, Head> headOf(const shell::SchemeRequest& request, const std::string& ourStore) {
  if (!fromOurPage(request)) return answer(403, "forbidden: request from another origin");
  if (request.header(kRequestHeader) != "1") return answer(403, "forbidden: the X-Morvel-Db header is missing");
  if (request.method != "POST") return answer(405, "method not allowed");

  std::string_view path = request.path;
  if (!path.starts_with(kRoutePrefix)) return answer(404, "not found");
  path.remove_prefix(kRoutePrefix.size());
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return answer(400, "expected /db/<store>/<file>");
  std::string store(path.substr(0, slash)), file(path.substr(slash + 1));
  if (!isSafeName(store) || (!file.empty() && !isSafeName(file))) return answer(400, "invalid file name");
  if (store != ourStore) return answer(403, "forbidden: only the store's own folder is reachable");

  Head head{std::move(file), queryOf(request.query), {}, {}};
  head.op = head.query["op"];
  if (head.op == "connect") {
    if (!head.file.empty()) return answer(400, "expected /db/<store>/?op=connect");
    return head;
  }
  if (head.file.empty()) return answer(400, "expected /db/<store>/<file>");
  head.token = request.header(kConnectionHeader).value_or("");
  return head;
}

const char* const kNotConnected = "forbidden: no open database connection with this token (connect first)";

}  // namespace

std::variant<shell::SchemeResponse, Admitted> admitDbRequest(Admission& admission, const std::string& store,
                                                             const shell::SchemeRequest& request) {
  auto head = headOf(request, store);
  if (auto* refusal = std::get_if<shell::SchemeResponse>(&head)) return std::move(*refusal);
  const Head& named = std::get<Head>(head);
  if (named.op == "connect") return Admitted{};
  const std::string& token = named.token;
  if (!admission.connected(token, request.window)) return answer(403, kNotConnected);
  if (named.op != "write") return Admitted{token, false};
  if (!admission.startWrite(token))
    return answer(429, "a write of this connection is already under way: wait for its answer first");
  return Admitted{token, true};
}

shell::SchemeResponse handleDbRequest(DbFiles& files, UnreadAnswers& unread, shell::SchemeRequest request) {
  auto parsed = headOf(request, files.store());
  if (auto* refusal = std::get_if<shell::SchemeResponse>(&parsed)) return std::move(*refusal);
  Head& head = std::get<Head>(parsed);
  const std::string &file = head.file, &op = head.op, &token = head.token;
  auto& query = head.query;
  if (op == "connect") {
    auto opened = files.connect(request.window);
    if (!opened)
      return answer(429, "too many database connections open at once (at most " + std::to_string(kMaxConnections) +
                             "): end a worker that holds one first");
    auto response = answer(200, *opened);
    response.held_open = true;
    response.on_closed = [&files, &unread, token = *opened] {
      files.disconnect(token);
      unread.forget(token);
    };
    return response;
  }
  if (!files.connected(token, request.window)) return answer(403, kNotConnected);
  if (auto receipt = request.header(kReceiptHeader)) unread.confirm(token, *receipt);

  if (op == "read") {
    auto offset = number<std::uint64_t>(query, "offset");
    auto length = number<std::uint32_t>(query, "length");
    if (!offset || !length || *length > kMaxRead || *offset > kMaxFileBytes)
      return answer(400, "invalid read range (at most " + std::to_string(kMaxRead) + " bytes below " +
                             std::to_string(kMaxFileBytes) + ")");
    return owedRead(unread, token, *length,
                    [&] { return fromResult(files.read(token, file, *offset, *length), "application/octet-stream"); });
  }
  if (op == "readv") {
    auto body = request.take_body(kMaxRanges * kRangeRecord);
    if (!body || body->empty() || body->size() % kRangeRecord != 0)
      return answer(400, "invalid ranges (at most " + std::to_string(kMaxRanges) + " records of 12 bytes)");
    std::uint64_t total = 0;
    for (std::size_t at = 0; at < body->size(); at += kRangeRecord) {
      auto offset = readLe(*body, at, 8);
      auto length = readLe(*body, at + 8, 4);
      total += length;
      if (length == 0 || offset > kMaxFileBytes || total > kMaxRead)
        return answer(400, "invalid read range (at most " + std::to_string(kMaxRead) + " bytes in all, below " +
                               std::to_string(kMaxFileBytes) + ")");
    }
    const auto answerBytes = static_cast<std::size_t>(total) + body->size() / kRangeRecord * 4;
    return owedRead(unread, token, answerBytes, [&] {
      std::string out;
      out.reserve(answerBytes + kReceiptLength);
      for (std::size_t at = 0; at < body->size(); at += kRangeRecord) {
        auto part = files.read(token, file, readLe(*body, at, 8), static_cast<std::uint32_t>(readLe(*body, at + 8, 4)));
        if (!part.ok) return answer(500, part.error);
        auto count = static_cast<std::uint32_t>(part.data.size());
        for (int i = 0; i < 4; ++i) out += static_cast<char>((count >> (8 * i)) & 0xff);
        out += part.data;
      }
      return answer(200, std::move(out), "application/octet-stream");
    });
  }
  if (op == "size") return fromResult(files.size(token, file));
  if (op == "exists") return fromResult(files.exists(token, file));
  if (op == "delete") return fromResult(files.remove(token, file));
  if (op == "lock" || op == "unlock") {
    auto level = number<int>(query, "level");
    const int lowest = op == "lock" ? 1 : 0, highest = op == "lock" ? 4 : 1;
    if (!level || *level < lowest || *level > highest)
      return answer(400, "invalid lock level (" + std::to_string(lowest) + " to " + std::to_string(highest) + ")");
    auto target = static_cast<LockLevel>(*level);
    return fromResult(op == "lock" ? files.lock(token, file, target) : files.unlock(token, file, target));
  }
  if (op == "reserved") return fromResult(files.reserved(token, file));
  if (op == "write") {
    auto body = request.take_body(kMaxBatchBytes);
    if (!body) return answer(413, "write batch larger than the limit of " + std::to_string(kMaxBatchBytes) + " bytes");
    auto batch = parseBatch(*body);
    if (!batch)
      return answer(400,
                    "malformed write batch, or a write past the limit of " + std::to_string(kMaxFileBytes) + " bytes");
    return fromResult(files.apply(token, file, *batch));
  }
  return answer(400, "unknown operation");
}

}  // namespace morvel::dbfile

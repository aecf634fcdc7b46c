/*
 * Answers the page's database requests in two steps. admit_db_request decides from the head and
 * the admission table alone whether a request is taken on; handle_db_request checks the head
 * again, confirms a receipt that came along, reads the body where the operation has one and turns
 * the result of DbFiles into a response. A connect comes first, and its token lives until that
 * response closes. Reads are charged to the connection's unread answers before they run.
 */
#include "services/dbfile/db_route.hpp"

#include <charconv>
#include <functional>
#include <map>
#include <variant>

namespace morvel::dbfile {
namespace {

// no-store keeps a cache from answering with an old state of the database.
shell::SchemeResponse answer(int status, std::string body, std::string type = "text/plain; charset=utf-8") {
  shell::SchemeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", std::move(type)}, {"Cache-Control", "no-store"}};
  response.body = std::move(body);
  return response;
}

// Values stay as they arrived, without percent-decoding. A part without "=" is dropped, and of a
// repeated key the first counts, as emplace does not overwrite: op=read&op=write gives read.
std::map<std::string, std::string> query_of(std::string_view query) {
  std::map<std::string, std::string> fields;
  while (!query.empty()) {
    auto amp = query.find('&');
    auto pair = query.substr(0, amp);
    auto eq = pair.find('=');
    if (eq != std::string_view::npos) fields.emplace(pair.substr(0, eq), pair.substr(eq + 1));
    // The last pair needs its own case: npos + 1 wraps to 0, and the loop would start over on the
    // same text.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return fields;
}

// One readv range: [u64 LE offset][u32 LE length].
constexpr std::size_t kRangeRecord = 12;

// Byte i lands at bit 8 * i, so 00 10 00 00 gives 4096. Each byte is widened first, as an int
// cannot be shifted by 32 or more.
std::uint64_t read_le(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

// Takes a whole decimal number that fits T. A missing key, an empty text, "12x" or, for 32 bits,
// 4294967296 all give nothing, so callers need one check.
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

// The route's answers are text: bytes as they are, a size in decimal, "1" or "0", "ok" or "busy".
std::string answer_text(const std::string& bytes) { return bytes; }
std::string answer_text(std::uint64_t number) { return std::to_string(number); }
std::string answer_text(bool yes) { return yes ? "1" : "0"; }
std::string answer_text(DbFiles::Lock lock) { return lock == DbFiles::Lock::Taken ? "ok" : "busy"; }
// A delete or write that went well is told by its status alone, with an empty body.
std::string answer_text(Done) { return {}; }

// A failure of DbFiles becomes a 500 with its text. A busy lock is no failure: it arrives as 200,
// and the page has to look at the body.
template <class T>
shell::SchemeResponse from_result(const Outcome<T>& result, std::string type = "text/plain; charset=utf-8") {
  if (!result) return answer(500, result.error());
  return answer(200, answer_text(result.value()), std::move(type));
}

// A request from elsewhere carries its Origin. WebKit leaves the header out of
// our page's and its workers' own requests to the scheme, so those must at
// least name our page (or a worker it made from a blob) as their referrer.
bool from_our_page(const shell::SchemeRequest& request) {
  const std::string page(shell::kPageOrigin);
  // An Origin that is present decides alone; the referrer is then not consulted.
  if (auto origin = request.header("origin")) return *origin == page;
  auto referer = request.header("referer");
  // The slash after page matters: without it, an address that merely begins with the same text
  // would pass.
  return referer && (referer->starts_with(page + "/") || referer->starts_with("blob:" + page + "/"));
}

// A read's answer, counted against its requester until it confirms having read it.
shell::SchemeResponse owed_read(UnreadAnswers& unread, const std::string& token, std::size_t bytes,
                                const std::function<shell::SchemeResponse()>& read) {
  // Charges the most the read can return, before it runs, so a refused read costs no buffer and a
  // short one is still counted in full.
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
  // Being at the very end, the receipt reaches the page only with the rest of the answer.
  response.body += *receipt;
  return response;
}

}  // namespace

namespace {

// What every request names before its operation runs.
struct Head {
  // Empty for a connect, otherwise a name that passed is_safe_name.
  std::string file;
  std::map<std::string, std::string> query;
  std::string op;
  std::string token;  // empty for a connect
};

// The request's checks that need neither its body nor its files: a refusal, or its head.
std::variant<shell::SchemeResponse, Head> head_of(const shell::SchemeRequest& request, const std::string& our_store) {
  if (!from_our_page(request)) return answer(403, "forbidden: request from another origin");
  if (request.header(kRequestHeader) != "1") return answer(403, "forbidden: the X-Morvel-Db header is missing");
  if (request.method != "POST") return answer(405, "method not allowed");

  std::string_view path = request.path;
  if (!path.starts_with(kRoutePrefix)) return answer(404, "not found");
  path.remove_prefix(kRoutePrefix.size());
  auto slash = path.find('/');
  if (slash == std::string_view::npos) return answer(400, "expected /db/<store>/<file>");
  // Splits at the first slash; a further one stays in file, where is_safe_name refuses it.
  std::string store(path.substr(0, slash)), file(path.substr(slash + 1));
  if (!is_safe_name(store) || (!file.empty() && !is_safe_name(file))) return answer(400, "invalid file name");
  if (store != our_store) return answer(403, "forbidden: only the store's own folder is reachable");

  Head head{std::move(file), query_of(request.query), {}, {}};
  // A missing op becomes an empty one here, which handle_db_request answers as an unknown
  // operation.
  head.op = head.query["op"];
  if (head.op == "connect") {
    if (!head.file.empty()) return answer(400, "expected /db/<store>/?op=connect");
    return head;
  }
  if (head.file.empty()) return answer(400, "expected /db/<store>/<file>");
  // A missing token is not refused here; the callers look it up and answer 403 when no connection
  // has it.
  head.token = request.header(kConnectionHeader).value_or("");
  return head;
}

const char* const kNotConnected = "forbidden: no open database connection with this token (connect first)";

}  // namespace

// Never touches the body. The write's turn is taken last, after the other checks, so a refused
// request never holds it; whoever gets the true flag has to end the write once it is answered.
std::variant<shell::SchemeResponse, Admitted> admit_db_request(Admission& admission, const std::string& store,
                                                               const shell::SchemeRequest& request) {
  auto head = head_of(request, store);
  if (auto* refusal = std::get_if<shell::SchemeResponse>(&head)) return std::move(*refusal);
  const Head& named = std::get<Head>(head);
  // A connect has no token to look up yet; DbFiles::connect applies the limit per window.
  if (named.op == "connect") return Admitted{};
  const std::string& token = named.token;
  if (!admission.connected(token, request.window)) return answer(403, kNotConnected);
  if (named.op != "write") return Admitted{token, false};
  if (!admission.start_write(token))
    return answer(429, "a write of this connection is already under way: wait for its answer first");
  return Admitted{token, true};
}

// Each operation checks its own parameters before it calls DbFiles. The names taken from head are
// references into parsed, which lasts for the whole call.
shell::SchemeResponse handle_db_request(DbFiles& files, UnreadAnswers& unread, shell::SchemeRequest request) {
  auto parsed = head_of(request, files.store());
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
    // The callback refers to files and unread, so both must outlive the response; the token is
    // copied because opened ends with this call.
    response.on_closed = [&files, &unread, token = *opened] {
      files.disconnect(token);
      unread.forget(token);
    };
    return response;
  }
  // Asked of DbFiles itself, as the connection may have ended since the request was admitted.
  if (!files.connected(token, request.window)) return answer(403, kNotConnected);
  // Comes before the operation, so a read that brings the last answer's receipt frees those bytes
  // before its own are charged.
  if (auto receipt = request.header(kReceiptHeader)) unread.confirm(token, *receipt);

  if (op == "read") {
    auto offset = number<std::uint64_t>(query, "offset");
    auto length = number<std::uint32_t>(query, "length");
    // The length is capped because DbFiles::read allocates all of it. A length of 0 passes, unlike
    // in readv.
    if (!offset || !length || *length > kMaxRead || *offset > kMaxFileBytes)
      return answer(400, "invalid read range (at most " + std::to_string(kMaxRead) + " bytes below " +
                             std::to_string(kMaxFileBytes) + ")");
    return owed_read(unread, token, *length, [&] {
      return from_result(files.read(token, file, *offset, *length), "application/octet-stream");
    });
  }
  if (op == "readv") {
    auto body = request.take_body(kMaxRanges * kRangeRecord);
    if (!body || body->empty() || body->size() % kRangeRecord != 0)
      return answer(400, "invalid ranges (at most " + std::to_string(kMaxRanges) + " records of 12 bytes)");
    // 64 bits wide and checked after each range, so 32-bit lengths cannot make it wrap.
    std::uint64_t total = 0;
    for (std::size_t at = 0; at < body->size(); at += kRangeRecord) {
      auto offset = read_le(*body, at, 8);
      auto length = read_le(*body, at + 8, 4);
      total += length;
      if (length == 0 || offset > kMaxFileBytes || total > kMaxRead)
        return answer(400, "invalid read range (at most " + std::to_string(kMaxRead) + " bytes in all, below " +
                               std::to_string(kMaxFileBytes) + ")");
    }
    // Each range's bytes follow a 4-byte count: two ranges of 4096 need at most 8192 + 2 * 4 =
    // 8200.
    const auto answer_bytes = static_cast<std::size_t>(total) + body->size() / kRangeRecord * 4;
    return owed_read(unread, token, answer_bytes, [&] {
      std::string out;
      out.reserve(answer_bytes + kReceiptLength);
      for (std::size_t at = 0; at < body->size(); at += kRangeRecord) {
        // Each range is a DbFiles call of its own, so another requester's call can come between
        // two.
        auto part =
            files.read(token, file, read_le(*body, at, 8), static_cast<std::uint32_t>(read_le(*body, at + 8, 4)));
        // One failed range fails the whole answer, and owed_read then drops the charge.
        if (!part) return answer(500, part.error());
        // Counts what was read, not what was asked, so the page finds the next range even after
        // one cut short by the file's end.
        auto count = static_cast<std::uint32_t>(part.value().size());
        for (int i = 0; i < 4; ++i) out += static_cast<char>((count >> (8 * i)) & 0xff);
        out += part.value();
      }
      return answer(200, std::move(out), "application/octet-stream");
    });
  }
  if (op == "size") return from_result(files.size(token, file));
  if (op == "exists") return from_result(files.exists(token, file));
  if (op == "delete") return from_result(files.remove(token, file));
  if (op == "lock" || op == "unlock") {
    auto level = number<int>(query, "level");
    // lock goes to Shared up to Exclusive, unlock to None or Shared. Checking before the cast
    // keeps target within the enum.
    const int lowest = op == "lock" ? 1 : 0, highest = op == "lock" ? 4 : 1;
    if (!level || *level < lowest || *level > highest)
      return answer(400, "invalid lock level (" + std::to_string(lowest) + " to " + std::to_string(highest) + ")");
    auto target = static_cast<LockLevel>(*level);
    if (op == "lock") return from_result(files.lock(token, file, target));
    auto unlocked = files.unlock(token, file, target);
    // from_result would give an empty body here; unlock says "ok", as a lock taken does.
    return unlocked ? answer(200, "ok") : answer(500, unlocked.error());
  }
  if (op == "reserved") return from_result(files.reserved(token, file));
  if (op == "write") {
    auto body = request.take_body(kMaxBatchBytes);
    if (!body) return answer(413, "write batch larger than the limit of " + std::to_string(kMaxBatchBytes) + " bytes");
    auto batch = parse_batch(*body);
    if (!batch)
      return answer(400,
                    "malformed write batch, or a write past the limit of " + std::to_string(kMaxFileBytes) + " bytes");
    // apply returns success only after its sync, so a 200 means the batch is on disk.
    return from_result(files.apply(token, file, *batch));
  }
  return answer(400, "unknown operation");
}

}  // namespace morvel::dbfile

#pragma once
// The page scheme's "/db/<store>/<file>?op=..." endpoint through which the
// database worker keeps its files. Only our own page and its workers may use
// it: a POST from the page's origin carrying the "X-Morvel-Db: 1" header.
//
// Requesters. A worker first asks "/db/<store>/?op=connect". The answer is a
// token, and it stays open for as long as the request lasts: WebKit cancels it
// when the worker ends or its page reloads or goes, and the connection closes
// with it. Every other call names its connection in the
// "X-Morvel-Db-Connection" header; the token is random, only the worker that
// connected ever saw it, and it is good only from the same window. Locks belong
// to their connection (db_files.hpp): another connection cannot lower them, and
// they end when their connection closes.
//
// Operations: read (offset, length) -> bytes, short at the end; readv (body of
// [u64 LE offset][u32 LE length] records, at most kMaxRanges) -> for each range
// [u32 LE count][count bytes], short at the end; size -> decimal
// text; exists -> "1" or "0"; write -> applies a batch (db_files.hpp), then
// fdatasync; delete; lock (level 1 shared to 4 exclusive) on an existing file
// -> "ok" or "busy"; unlock (level 0 none or 1 shared); reserved -> "1" or "0".
// Locks are SQLite's own, so another SQLite program on the file sees them.
//
// Unread answers. A read's or readv's answer ends in a receipt of kReceiptLength
// hexadecimal digits; the requester sends it back in the "X-Morvel-Db-Receipt"
// header of a later call once it has read the answer. The answers a connection
// has not confirmed so hold at most kMaxUnread bytes: a read beyond is refused
// (429), so however many reads a page asks for at once, no more than that per
// connection is ever on its way to it.
//
// Reach: only the store's own folder (kStoreFolder); offsets and lengths below
// kMaxFileBytes; reads of at most kMaxRead bytes (a readv's ranges together); write batches of at most
// kMaxBatchBytes.
//
// Admission (admission.hpp). As a request arrives, before its body is read, one that
// names no open connection of its window is refused, and so is a write while its
// connection has one under way. File work then takes the connections in turn, so a
// flood on one connection delays another's call by at most one of its own.

#include <variant>

#include "services/dbfile/admission.hpp"
#include "services/dbfile/db_files.hpp"
#include "services/dbfile/unread_answers.hpp"
#include "shell_api/service.hpp"

namespace morvel::dbfile {

inline constexpr std::string_view kRoutePrefix = "/db/";
inline constexpr std::string_view kRequestHeader = "x-morvel-db";
inline constexpr std::string_view kConnectionHeader = "x-morvel-db-connection";
inline constexpr std::string_view kReceiptHeader = "x-morvel-db-receipt";
// The folder of the page's store ("Darvo", the store's default name).
inline constexpr std::string_view kStoreFolder = "Darvo";
// The store's database file in that folder.
inline constexpr std::string_view kDatabaseFile = "darvo1.db";
inline constexpr std::uint32_t kMaxRead = 16u << 20;
// The worker asks for the scattered pages it will read next together, at most 4 MiB of 8 KiB pages.
inline constexpr std::size_t kMaxRanges = 4096;
// One write batch is one transaction's log frames or one checkpoint's pages. The
// largest the store wrote (bench/desktop-file-batches.ts) was 13.7 MiB: a whole
// received message of the protocol's largest size, of small rows, stored at once on
// an 830 MiB file; the worker stores such messages in smaller slices. A write body
// past this is refused as it is read, so a page script cannot make the program hold
// more than this per connection.
inline constexpr std::size_t kMaxBatchBytes = std::size_t{64} << 20;
// The largest read answer (a readv's counts included): the store's worker reads one
// at a time, and confirms each with its next call.
inline constexpr std::size_t kMaxUnread = std::size_t{kMaxRead} + 4 * kMaxRanges + kReceiptLength;

// A request the route takes on: the connection it names (none for a connect), and
// whether it holds that connection's one write until it is answered.
struct Admitted {
  std::string token;
  bool write = false;
};

// As each request arrives, before its body is read: a refusal, or what it was admitted as.
std::variant<shell::SchemeResponse, Admitted> admit_db_request(Admission& admission, const std::string& store,
                                                               const shell::SchemeRequest& request);

// Reads the request's body itself: call it off the main thread.
shell::SchemeResponse handle_db_request(DbFiles& files, UnreadAnswers& unread, shell::SchemeRequest request);

}  // namespace morvel::dbfile

#pragma once
// The page scheme's "/db/<store>/<file>?op=..." endpoint through which the
// database worker keeps its files. Only our own page and its workers may use
// it: a POST from the page's origin carrying the "X-Morvel-Db: 1" header.
//
// Operations: read (offset, length) -> bytes, short at the end; readv (body of
// [u64 LE offset][u32 LE length] records, at most kMaxRanges) -> for each range
// [u32 LE count][count bytes], short at the end; size -> decimal
// text; exists -> "1" or "0"; write -> applies a batch (db_files.hpp), then
// fdatasync; delete; lock (level 1 shared to 4 exclusive) -> "ok" or "busy";
// unlock (level 0 none or 1 shared); reserved -> "1" or "0". Locks are SQLite's
// own, so another SQLite program on the file sees them.
//
// Reach: only the store's own folder (kStoreFolder); offsets and lengths below
// kMaxFileBytes; reads of at most kMaxRead bytes (a readv's ranges together); write batches of at most
// kMaxBatchBytes.

#include "db_files.hpp"
#include "shell/Service.h"

namespace morvel::dbfile {

inline constexpr std::string_view kRoutePrefix = "/db/";
inline constexpr std::string_view kRequestHeader = "x-morvel-db";
// The folder of the page's store ("Darvo", the store's default name).
inline constexpr std::string_view kStoreFolder = "Darvo";
inline constexpr std::uint32_t kMaxRead = 16u << 20;
// The worker asks for the scattered pages it will read next together, at most 4 MiB of 8 KiB pages.
inline constexpr std::size_t kMaxRanges = 4096;
// One write batch is one transaction's log frames; a large import stays well below.
inline constexpr std::size_t kMaxBatchBytes = std::size_t{128} << 20;

// Reads the request's body itself: call it off the main thread.
shell::SchemeResponse handleDbRequest(DbFiles& files, shell::SchemeRequest request);

}  // namespace morvel::dbfile

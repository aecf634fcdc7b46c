#pragma once
// The page scheme's "/db/<store>/<file>?op=..." endpoint through which the
// database worker keeps its files. Only our own page and its workers may use
// it: a POST from the page's origin carrying the "X-Morvel-Db: 1" header.
//
// Operations: read (offset, length) -> bytes, short at the end; size -> decimal
// text; exists -> "1" or "0"; write -> applies a batch (db_files.hpp), then
// fsync; delete.

#include "db_files.hpp"
#include "shell/Service.h"

namespace morvel::dbfile {

inline constexpr std::string_view kRoutePrefix = "/db/";
inline constexpr std::string_view kRequestHeader = "x-morvel-db";

shell::SchemeResponse handleDbRequest(DbFiles& files, const shell::SchemeRequest& request);

}  // namespace morvel::dbfile

#pragma once
// SQLite writes its log back into the database file when the file's last connection
// closes. The store's worker never closes its connection: it ends with its page. So
// once no page can reach the file, the program opens it and closes it again as that
// last connection, and a copy of the database file alone holds everything.

#include <optional>
#include <string>

namespace morvel::dbfile {

// Folds `database`'s write-ahead log (database + "-wal") into it and removes the log.
// Nothing to do without a log. Gives what went wrong; the log is then left as it was,
// and the next start reads it as usual.
std::optional<std::string> fold_write_ahead_log(const std::string& database);

}  // namespace morvel::dbfile

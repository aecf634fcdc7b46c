#include "services/dbfile/fold_log.hpp"

#include <sys/stat.h>

#include <sqlite3.h>

namespace morvel::dbfile {
namespace {

// As the file store itself: no symbolic link, no second name.
bool plain_file(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

}  // namespace

std::optional<std::string> fold_write_ahead_log(const std::string& database) {
  const std::string log = database + "-wal";
  struct stat info {};
  if (lstat(log.c_str(), &info) != 0) return std::nullopt;
  if (!plain_file(database) || !plain_file(log)) return "not a plain file: " + database;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  std::optional<std::string> error;
  if (rc == SQLITE_OK) {
    // Another program reading the file may hold it a moment.
    sqlite3_busy_timeout(db, 2000);
    // The log is read on the first statement; closing the last connection then
    // writes it into the file and removes it.
    rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) error = std::string("cannot fold the log into ") + database + ": " + sqlite3_errmsg(db);
  } else {
    error = std::string("cannot open ") + database + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  }
  if (sqlite3_close(db) != SQLITE_OK && !error) error = "cannot close " + database;
  return error;
}

}  // namespace morvel::dbfile

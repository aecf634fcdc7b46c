// Ending the program: the file store lets no page in any more, and the database's
// write-ahead log is folded into its file, so a copy of the file alone holds everything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <sqlite3.h>

#include "services/dbfile/db_files.hpp"
#include "services/dbfile/fold_log.hpp"
#include "temp_dir.hpp"

using morvel::dbfile::DbFiles;
using morvel::dbfile::fold_write_ahead_log;
using morvel::testing::TempDir;
namespace fs = std::filesystem;

namespace {

struct Db {
  sqlite3* db = nullptr;
  explicit Db(const fs::path& path) { sqlite3_open(path.c_str(), &db); }
  ~Db() { sqlite3_close(db); }
  void exec(const char* sql) const { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  // Rows of the recipes table, or -1 when it cannot be read.
  int recipes() const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from recipes", -1, &statement, nullptr) != SQLITE_OK) return -1;
    const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
  }
};

// As the store's worker leaves its folder when its page goes: one connection that kept
// the file to itself, every commit still in the log.
void leave_as_the_worker_does(const fs::path& folder, int recipes) {
  TempDir live("morvel-live");
  {
    Db writer(live.path / "darvo1.db");
    writer.exec(
        "PRAGMA page_size=8192; PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; "
        "PRAGMA wal_autocheckpoint=0; create table recipes (id, title);");
    for (int i = 0; i < recipes; ++i) writer.exec("insert into recipes values (randomblob(16), 'Quince tart');");
    // Copied while it is still open: its end has not written anything back.
    fs::create_directories(folder);
    for (const char* name : {"darvo1.db", "darvo1.db-wal"})
      fs::copy_file(live.path / name, folder / name, fs::copy_options::overwrite_existing);
  }
}

// What a cook who copies only darvo1.db gets.
int recipes_in_a_copy_of_the_file_alone(const fs::path& database) {
  TempDir copy("morvel-copy");
  fs::copy_file(database, copy.path / "darvo1.db");
  return Db(copy.path / "darvo1.db").recipes();
}

}  // namespace

TEST(FoldLog, ACopyOfTheDatabaseFileAloneHoldsEverythingOnceTheLogIsFolded) {
  TempDir root("morvel-fold");
  const fs::path database = root.path / "darvo1.db";
  leave_as_the_worker_does(root.path, 40);
  ASSERT_GT(fs::file_size(root.path / "darvo1.db-wal"), 0u);
  EXPECT_EQ(recipes_in_a_copy_of_the_file_alone(database), -1);

  EXPECT_EQ(fold_write_ahead_log(database), std::nullopt);
  EXPECT_FALSE(fs::exists(root.path / "darvo1.db-wal"));
  EXPECT_FALSE(fs::exists(root.path / "darvo1.db-shm"));
  EXPECT_EQ(recipes_in_a_copy_of_the_file_alone(database), 40);
  // Nothing left to fold the next time.
  EXPECT_EQ(fold_write_ahead_log(database), std::nullopt);
}

TEST(FoldLog, LeavesTheLogWhereItCannotFoldIt) {
  {
    // Another program holds the file to itself: the log stays for the next start to read.
    TempDir root("morvel-fold");
    const fs::path database = root.path / "darvo1.db";
    Db holder(database);
    holder.exec(
        "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
        "create table recipes (id, title); insert into recipes values (1, 'Held');");
    const auto log_size = fs::file_size(root.path / "darvo1.db-wal");
    EXPECT_NE(fold_write_ahead_log(database), std::nullopt);
    EXPECT_EQ(fs::file_size(root.path / "darvo1.db-wal"), log_size);
  }
  {
    // A database that is a link elsewhere is not followed.
    TempDir root("morvel-fold");
    TempDir elsewhere("morvel-elsewhere");
    leave_as_the_worker_does(elsewhere.path, 3);
    fs::create_symlink(elsewhere.path / "darvo1.db", root.path / "darvo1.db");
    fs::copy_file(elsewhere.path / "darvo1.db-wal", root.path / "darvo1.db-wal");
    EXPECT_NE(fold_write_ahead_log(root.path / "darvo1.db"), std::nullopt);
    EXPECT_TRUE(fs::exists(elsewhere.path / "darvo1.db-wal"));
    EXPECT_EQ(recipes_in_a_copy_of_the_file_alone(elsewhere.path / "darvo1.db"), -1);
  }
}

TEST(FoldLog, NoPageReachesTheFilesOnceAllAreClosed) {
  TempDir root("morvel-fold");
  DbFiles files(root.path.string(), "Darvo");
  const auto token = files.connect("main");
  ASSERT_TRUE(token);
  ASSERT_TRUE(files.apply(*token, "darvo1.db", {morvel::dbfile::WriteOp{0, "SQLite"}}).ok());
  ASSERT_TRUE(files.lock(*token, "darvo1.db", morvel::dbfile::LockLevel::Shared).ok());
  files.close_all();
  EXPECT_FALSE(files.connected(*token, "main"));
  EXPECT_FALSE(files.apply(*token, "darvo1.db", {morvel::dbfile::WriteOp{0, "later"}}).ok());
  EXPECT_EQ(files.connect("main"), std::nullopt);
  // Its lock went with it: another program may take the file.
  const int fd = open((root.path / "Darvo/darvo1.db").c_str(), O_RDWR);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  EXPECT_EQ(fcntl(fd, F_SETLK, &whole), 0);
  close(fd);
}

// The open-file panel and file reading: only picked files are readable, by
// their canonical path, and their bytes come back exactly.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>

#include "base/base64.hpp"
#include "fake_shell.hpp"
#include "services/dialog/dialog_service.hpp"
#include "services/fs/fs_service.hpp"
#include "services/fs/read_file.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using morvel::files::read_picked_file;
using morvel::files::ReadablePaths;
using morvel::testing::FakeShell;
using morvel::testing::json;
using morvel::testing::TempDir;

namespace {

// A panel that "picks" whatever the test says, recording what it was asked.
struct ScriptedPanel {
  std::optional<std::vector<std::string>> answer;
  morvel::dialog::OpenOptions asked;
  morvel::dialog::Panel panel() {
    return [this](morvel::shell::Shell&, const morvel::dialog::OpenOptions& options, auto done) {
      asked = options;
      done(answer);
    };
  }
};

// The panel and file reading on one shell, sharing what has been picked.
class FileServices : public ::testing::Test {
 protected:
  FileServices() {
    dialog->setup(shell);
    files->setup(shell);
  }
  FakeShell shell;
  ReadablePaths readable;
  ScriptedPanel panel;
  std::unique_ptr<morvel::shell::Service> dialog = morvel::dialog::make_dialog_service(panel.panel(), readable);
  std::unique_ptr<morvel::shell::Service> files = morvel::files::make_fs_service(readable);
};

}  // namespace

TEST(FileScope, PickedVersusUnpickedPaths) {
  TempDir dir("morvel-files");
  std::string picked = dir.write("picked.paprikarecipes", "picked");
  std::string other = dir.write("other.txt", "other");
  fs::create_symlink(other, dir.path / "link-to-other");
  fs::create_symlink(picked, dir.path / "link-to-picked");
  fs::create_directory(dir.path / "sub");
  ReadablePaths readable;
  ASSERT_TRUE(readable.add(picked));

  struct Case {
    std::string path;
    bool readable;
  } cases[] = {
      {picked, true},
      {(dir.path / "sub" / ".." / "picked.paprikarecipes").string(), true},
      {(dir.path / "link-to-picked").string(), true},  // resolves to the picked file
      {other, false},
      {(dir.path / "link-to-other").string(), false},  // a link to an unpicked file
      {(dir.path / "missing").string(), false},
      {dir.path.string(), false},
      {"/etc/hostname", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto result = read_picked_file(readable, c.path);
    EXPECT_EQ(result.ok, c.readable) << c.path << ": " << result.error;
    if (!c.readable) {
      EXPECT_EQ(result.error, "forbidden path: " + c.path);
    }
  }
  EXPECT_FALSE(readable.add((dir.path / "missing").string()));
}

TEST(FileScope, SizeCapAndVanishedFiles) {
  TempDir dir("morvel-files");
  ReadablePaths readable;
  std::string big = dir.write("big.bin", std::string(2000, 'x'));
  readable.add(big);
  EXPECT_EQ(read_picked_file(readable, big, 1000).error, "file is larger than the limit of 1000 bytes: " + big);
  fs::remove(big);
  EXPECT_EQ(read_picked_file(readable, big).error.rfind("failed to read " + big, 0), 0u);
}

// A pipe would block an open for reading until a writer comes: an unpicked one is
// never opened, and one swapped in for a picked file is refused without waiting.
TEST(FileScope, PipesAndHugePathsFailAtOnce) {
  TempDir dir("morvel-files");
  ReadablePaths readable;
  const auto pipe = (dir.path / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto swapped = dir.write("swapped.jpg", "jpeg");
  ASSERT_TRUE(readable.add(swapped));
  fs::remove(swapped);
  ASSERT_EQ(mkfifo(swapped.c_str(), 0600), 0);

  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {pipe, "forbidden path: " + pipe},
      {swapped, "not a regular file: " + swapped},
  };
  for (const auto& c : cases) {
    auto read = std::async(std::launch::async, [&] { return read_picked_file(readable, c.path); });
    if (read.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
      // Let the stuck open go so the test can end, then fail.
      int writer = open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
      ADD_FAILURE() << c.path << ": the read blocked";
      continue;
    }
    EXPECT_EQ(read.get().error, c.error);
  }

  const std::string huge = "/" + std::string(1 << 20, 'a');
  auto refused = read_picked_file(readable, huge);
  EXPECT_EQ(refused.error.rfind("forbidden path: /aaa", 0), 0u);
  EXPECT_LT(refused.error.size(), 300u);
}

// A file dropped on the main window's page is held, not granted: it becomes readable
// only when the page's drop zone takes the drop where it landed, and the page hears of
// the files only then. A drop on any other window, or one the page leaves, grants nothing.
TEST_F(FileServices, ADroppedFileIsReadableOnlyOnceADropZoneTakesIt) {
  TempDir dir("morvel-files");
  std::string path = dir.write("Dropped.paprikarecipes", "export bytes");
  std::string other = dir.write("Other.paprikarecipes", "other bytes");
  const std::vector<std::string> dropped = {path, dir.path.string() + "/gone.paprikarecipes"};
  const auto forbidden = [&](const std::string& file) {
    return shell.call(*files, "read_file", {{"path", file}}).message == "forbidden path: " + file;
  };

  // Dropped where no zone takes it: nothing is readable, and the page is told nothing.
  shell.drop("main", {other}, 100, 200);
  EXPECT_TRUE(forbidden(other));
  shell.drop("print", {other}, 612.5, 480);
  EXPECT_TRUE(shell.events.empty());

  shell.drop("main", dropped, 612.5, 480);
  EXPECT_TRUE(forbidden(path));
  EXPECT_TRUE(forbidden(other));
  // Over 2 px from where it landed is another drop's place: the take waits for a drop
  // there, and the next drop, elsewhere, ends the wait with nothing.
  for (const auto& [x, y] : {std::pair{612.5, 477.0}, {609.0, 480.0}}) {
    auto far = shell.begin_call(*dialog, "take_drop", {{"x", x}, {"y", y}});
    EXPECT_FALSE(far->get().has_value());
    shell.drop("main", {other}, 100, 200);
    ASSERT_TRUE(far->get().has_value());
    EXPECT_EQ(far->get()->value, json::array());
    shell.drop("main", dropped, 612.5, 480);
  }
  EXPECT_TRUE(forbidden(path));

  // Within 2 px: taken, once.
  auto taken = shell.call(*dialog, "take_drop", {{"x", 614.5}, {"y", 478}});
  ASSERT_TRUE(taken.ok) << taken.message;
  EXPECT_EQ(taken.value, json::array({path}));
  auto read = shell.call(*files, "read_file", {{"path", path}});
  ASSERT_TRUE(read.ok) << read.message;
  EXPECT_EQ(morvel::base64_decode(read.value.get<std::string>()), "export bytes");
  EXPECT_TRUE(forbidden(other));
  EXPECT_TRUE(shell.events.empty());
  EXPECT_FALSE(shell.begin_call(*dialog, "take_drop", {{"x", 612.5}, {"y", 480}})->get().has_value());

  for (const json& payload : {json(nullptr), json{{"x", 1}}, json{{"x", "1"}, {"y", 2}}, json::array({1, 2})})
    EXPECT_EQ(shell.call(*dialog, "take_drop", payload).message, "invalid request: where the drop landed is missing")
        << payload;
}

// The page's drop event may reach the window before the drop does: the take waits for
// it. A newer take, or the page going away, answers a waiting one with nothing.
TEST_F(FileServices, ATakeBeforeItsDropWaitsForIt) {
  TempDir dir("morvel-files");
  std::string path = dir.write("Late.paprikarecipes", "late bytes");
  auto late = shell.begin_call(*dialog, "take_drop", {{"x", 40}, {"y", 50}});
  EXPECT_FALSE(late->get().has_value());
  shell.drop("main", {path}, 41, 49);
  ASSERT_TRUE(late->get().has_value());
  EXPECT_EQ(late->get()->value, json::array({path}));
  EXPECT_TRUE(shell.call(*files, "read_file", {{"path", path}}).ok);

  auto replaced = shell.begin_call(*dialog, "take_drop", {{"x", 40}, {"y", 50}});
  auto gone = shell.begin_call(*dialog, "take_drop", {{"x", 40}, {"y", 50}});
  ASSERT_TRUE(replaced->get().has_value());
  EXPECT_EQ(replaced->get()->value, json::array());
  EXPECT_FALSE(gone->get().has_value());
  dialog->on_page_gone("print");
  EXPECT_FALSE(gone->get().has_value());
  dialog->on_page_gone("main");
  ASSERT_TRUE(gone->get().has_value());
  EXPECT_EQ(gone->get()->value, json::array());
}

TEST_F(FileServices, ReadingNeedsAPick) {
  TempDir dir("morvel-files");
  std::string content;
  for (int i = 0; i < 256 * 40; ++i) content += static_cast<char>(i % 256);
  std::string path = dir.write("Recipes.PAPRIKARECIPES", content);

  auto refused = shell.call(*files, "read_file", {{"path", "/etc/hostname"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "forbidden path: /etc/hostname");
  EXPECT_EQ(shell.call(*files, "read_file", {{"path", path}}).message, "forbidden path: " + path);

  panel.answer = std::nullopt;  // cancelled
  auto cancelled = shell.call(*dialog, "open", {{"options", {{"title", "Import Recipes"}, {"multiple", false}}}});
  ASSERT_TRUE(cancelled.ok);
  EXPECT_TRUE(cancelled.value.is_null());

  panel.answer = std::vector<std::string>{path};
  json options = {{"title", "Import Recipes"},
                  {"multiple", false},
                  {"filters", {{{"name", "Supported Files"}, {"extensions", {"paprikarecipes", "paprikarecipe"}}}}}};
  auto opened = shell.call(*dialog, "open", {{"options", options}});
  ASSERT_TRUE(opened.ok) << opened.message;
  EXPECT_EQ(opened.value, path);
  EXPECT_EQ(panel.asked.title, "Import Recipes");
  ASSERT_EQ(panel.asked.filters.size(), 1u);
  EXPECT_EQ(panel.asked.filters[0].name, "Supported Files");
  EXPECT_EQ(panel.asked.filters[0].extensions, (std::vector<std::string>{"paprikarecipes", "paprikarecipe"}));

  auto read = shell.call(*files, "read_file", {{"path", path}});
  ASSERT_TRUE(read.ok) << read.message;
  EXPECT_EQ(morvel::base64_decode(read.value.get<std::string>()), content);
  EXPECT_EQ(shell.call(*files, "read_file", {{"path", "/etc/hostname"}}).message, "forbidden path: /etc/hostname");
  EXPECT_EQ(shell.call(*dialog, "open", {{"options", {{"filters", "png"}}}}).message,
            "invalid request: malformed dialog options");
}

TEST_F(FileServices, FilterPatternsMatchEitherLetterCase) {
  struct Case {
    const char* extension;
    const char* name;
    bool matches;
  } cases[] = {
      {"png", "photo.png", true},
      {"png", "PHOTO.PNG", true},
      {"png", "photo.Png", true},
      {"png", "photo.jpg", false},
      {"png", "photopng", false},
      {"tar.gz", "a.TAR.GZ", true},
      {"paprikarecipes", "x.PaprikaRecipes", true},
      {"a*", "x.abc", false},
      {"a*", "x.a*", true},
  };
  for (const auto& c : cases) {
    auto pattern = morvel::dialog::extension_pattern(c.extension);
    EXPECT_EQ(fnmatch(pattern.c_str(), c.name, 0) == 0, c.matches) << pattern << " " << c.name;
  }
}

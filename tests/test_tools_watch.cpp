// --watch: a saved file is noticed once it has stopped changing, and the show is built again from
// the files the description names now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "description/show_watch.h"
#include "description/watch_builds.h"
#include "test_folder.h"

namespace intro::description {
namespace {

namespace fs = std::filesystem;

// A fresh folder for the test's description and the files it names, gone with the test.
struct WatchFolder {
  explicit WatchFolder(const std::string& prefix) : dir(intro::testing::testFolder(prefix)) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~WatchFolder() { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  const fs::path dir;
};

TEST(DescriptionWatch, NoticesASaveOnceItIsCompleteAndFollowsTheNamedFiles) {
  const WatchFolder folder("intro-watch");
  const fs::path& dir = folder.dir;
  folder.write("show.txt", "script = a.txt\n");
  folder.write("a.txt", "[END]");
  folder.write("b.txt", "Hi[END]");
  description::DescriptionWatch watch(dir / "show.txt", {dir / "show.txt", dir / "a.txt"});
  EXPECT_FALSE(watch.changed());

  folder.write("a.txt", "Hello[END]");
  EXPECT_FALSE(watch.changed()) << "still being written, as far as the watch can tell";
  EXPECT_TRUE(watch.changed());
  EXPECT_EQ(watch.savedFiles(), std::vector<fs::path>{dir / "a.txt"}) << "the script, not show.txt";
  const auto built = watch.rebuild();
  ASSERT_TRUE(built.image.has_value());
  EXPECT_FALSE(watch.changed());

  // The description now names b.txt: a change to a.txt no longer matters, one to b.txt does.
  folder.write("show.txt", "script = b.txt\n");
  watch.changed();
  ASSERT_TRUE(watch.changed());
  EXPECT_EQ(watch.savedFiles(), std::vector<fs::path>{dir / "show.txt"});
  ASSERT_TRUE(watch.rebuild().image.has_value());
  folder.write("a.txt", "Hello again[END]");
  watch.changed();
  EXPECT_FALSE(watch.changed());
  folder.write("b.txt", "Hi [Tc] oops");
  watch.changed();
  ASSERT_TRUE(watch.changed());
  const auto broken = watch.rebuild();
  EXPECT_FALSE(broken.image.has_value());
  EXPECT_TRUE(broken.hasErrors());
}

// A file that could not be read is built from again once its permissions change, though its
// bytes and time stay: the author's chmod is the save.
TEST(DescriptionWatch, NoticesAChangeOfPermissions) {
  const WatchFolder folder("intro-watch-permissions");
  const fs::path& dir = folder.dir;
  folder.write("show.txt", "script = a.txt\n");
  folder.write("a.txt", "Hello[END]");
  description::DescriptionWatch watch(dir / "show.txt", {dir / "show.txt", dir / "a.txt"});
  for (const auto permissions : {fs::perms::none, fs::perms::owner_read | fs::perms::owner_write}) {
    fs::permissions(dir / "a.txt", permissions);
    watch.changed();
    ASSERT_TRUE(watch.changed());
    EXPECT_EQ(watch.savedFiles(), std::vector<fs::path>{dir / "a.txt"});
    watch.rebuild();
    EXPECT_FALSE(watch.changed());
  }
}

// The builds come from a thread of their own: the caller only takes what is finished, the
// newest build of the files as they were last saved.
TEST(WatchBuilds, HandOnTheNewestBuildWithoutWaiting) {
  const WatchFolder folder("intro-watch-builds");
  const fs::path& dir = folder.dir;
  folder.write("show.txt", "script = a.txt\n");
  folder.write("a.txt", "[END]");
  WatchBuilds builds(DescriptionWatch(dir / "show.txt", {dir / "show.txt", dir / "a.txt"}),
                     std::chrono::milliseconds(5));
  EXPECT_FALSE(builds.take().has_value()) << "nothing was saved";
  auto next = [&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::optional<WatchBuilds::Build> build;
    while (!(build = builds.take()) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return build;
  };
  folder.write("a.txt", "Hello[END]");
  auto build = next();
  ASSERT_TRUE(build.has_value());
  EXPECT_EQ(build->saved, std::vector<fs::path>{dir / "a.txt"});
  ASSERT_TRUE(build->result.image.has_value());
  EXPECT_EQ(build->result.image->u8(payload::field::scriptText, 0), 'H');
  folder.write("a.txt", "Hi [Tc] oops");
  build = next();
  ASSERT_TRUE(build.has_value());
  EXPECT_FALSE(build->result.image.has_value());
  EXPECT_TRUE(build->result.hasErrors());
}

}  // namespace
}  // namespace intro::description

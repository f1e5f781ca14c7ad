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

TEST(DescriptionWatch, NoticesASaveOnceItIsCompleteAndFollowsTheNamedFiles) {
  const fs::path dir = intro::testing::testFolder("intro-watch");
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  };
  write("show.txt", "script = a.txt\n");
  write("a.txt", "[END]");
  write("b.txt", "Hi[END]");
  description::DescriptionWatch watch(dir / "show.txt", {dir / "show.txt", dir / "a.txt"});
  EXPECT_FALSE(watch.changed());

  write("a.txt", "Hello[END]");
  EXPECT_FALSE(watch.changed()) << "still being written, as far as the watch can tell";
  EXPECT_TRUE(watch.changed());
  EXPECT_EQ(watch.savedFiles(), std::vector<fs::path>{dir / "a.txt"}) << "the script, not show.txt";
  const auto built = watch.rebuild();
  ASSERT_TRUE(built.image.has_value());
  EXPECT_FALSE(watch.changed());

  // The description now names b.txt: a change to a.txt no longer matters, one to b.txt does.
  write("show.txt", "script = b.txt\n");
  watch.changed();
  ASSERT_TRUE(watch.changed());
  EXPECT_EQ(watch.savedFiles(), std::vector<fs::path>{dir / "show.txt"});
  ASSERT_TRUE(watch.rebuild().image.has_value());
  write("a.txt", "Hello again[END]");
  watch.changed();
  EXPECT_FALSE(watch.changed());
  write("b.txt", "Hi [Tc] oops");
  watch.changed();
  ASSERT_TRUE(watch.changed());
  const auto broken = watch.rebuild();
  EXPECT_FALSE(broken.image.has_value());
  EXPECT_TRUE(broken.hasErrors());
  fs::remove_all(dir);
}

// A file that could not be read is built from again once its permissions change, though its
// bytes and time stay: the author's chmod is the save.
TEST(DescriptionWatch, NoticesAChangeOfPermissions) {
  const fs::path dir = intro::testing::testFolder("intro-watch-permissions");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "show.txt", std::ios::binary) << "script = a.txt\n";
  std::ofstream(dir / "a.txt", std::ios::binary) << "Hello[END]";
  description::DescriptionWatch watch(dir / "show.txt", {dir / "show.txt", dir / "a.txt"});
  for (const auto permissions : {fs::perms::none, fs::perms::owner_read | fs::perms::owner_write}) {
    fs::permissions(dir / "a.txt", permissions);
    watch.changed();
    ASSERT_TRUE(watch.changed());
    EXPECT_EQ(watch.savedFiles(), std::vector<fs::path>{dir / "a.txt"});
    watch.rebuild();
    EXPECT_FALSE(watch.changed());
  }
  fs::remove_all(dir);
}

// The builds come from a thread of their own: the caller only takes what is finished, the
// newest build of the files as they were last saved.
TEST(WatchBuilds, HandOnTheNewestBuildWithoutWaiting) {
  const fs::path dir = intro::testing::testFolder("intro-watch-builds");
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  };
  write("show.txt", "script = a.txt\n");
  write("a.txt", "[END]");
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
  write("a.txt", "Hello[END]");
  auto build = next();
  ASSERT_TRUE(build.has_value());
  EXPECT_EQ(build->saved, std::vector<fs::path>{dir / "a.txt"});
  ASSERT_TRUE(build->result.image.has_value());
  EXPECT_EQ(build->result.image->u8(payload::field::scriptText, 0), 'H');
  write("a.txt", "Hi [Tc] oops");
  build = next();
  ASSERT_TRUE(build.has_value());
  EXPECT_FALSE(build->result.image.has_value());
  EXPECT_TRUE(build->result.hasErrors());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace intro::description

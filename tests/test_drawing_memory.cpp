// The drawing path remembered for each display: read back as written, other displays' lines
// kept, anything that is not a line of this file ignored, the folder made where it is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "live/drawing_memory.h"
#include "test_folder.h"

namespace intro::live {
namespace {

// A scratch folder of the test's own, removed at its end.
class Folder {
 public:
  Folder() : path_(intro::testing::testFolder("intro-drawing")) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(DrawingMemory, RemembersEachDisplaysAnswer) {
  const Folder folder;
  const std::string file = (folder.path() / "cache" / "intro" / "drawing").string();
  EXPECT_FALSE(rememberedGraphicsProcessor(file, "DISPLAY=:0 "));  // no file yet
  ASSERT_TRUE(rememberGraphicsProcessor(file, "DISPLAY=:0 ", true));
  ASSERT_TRUE(rememberGraphicsProcessor(file, "DISPLAY=:1 ", false));
  EXPECT_EQ(rememberedGraphicsProcessor(file, "DISPLAY=:0 "), std::optional<bool>(true));
  EXPECT_EQ(rememberedGraphicsProcessor(file, "DISPLAY=:1 "), std::optional<bool>(false));
  EXPECT_FALSE(rememberedGraphicsProcessor(file, "DISPLAY=:2 "));
  EXPECT_FALSE(rememberedGraphicsProcessor(file, "DISPLAY=:"));  // a key's beginning is no key
  ASSERT_TRUE(rememberGraphicsProcessor(file, "DISPLAY=:0 ", false));  // the answer changes
  EXPECT_EQ(rememberedGraphicsProcessor(file, "DISPLAY=:0 "), std::optional<bool>(false));
  EXPECT_EQ(rememberedGraphicsProcessor(file, "DISPLAY=:1 "), std::optional<bool>(false));
  EXPECT_EQ(std::filesystem::status(folder.path() / "cache" / "intro").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(DrawingMemory, IgnoresWhatItDidNotWrite) {
  const Folder folder;
  const std::string file = (folder.path() / "drawing").string();
  std::ofstream(file) << "DISPLAY=:0 \tmaybe\n"
                      << "no tab here\n"
                      << std::string(5000, 'x') << "\tgpu\n"
                      << "DISPLAY=:3 \tgpu\n";
  EXPECT_FALSE(rememberedGraphicsProcessor(file, "DISPLAY=:0 "));
  EXPECT_EQ(rememberedGraphicsProcessor(file, "DISPLAY=:3 "), std::optional<bool>(true));
  std::filesystem::create_directory(folder.path() / "folder");
  EXPECT_FALSE(rememberedGraphicsProcessor((folder.path() / "folder").string(), "DISPLAY=:0 "));
  EXPECT_FALSE(rememberGraphicsProcessor((folder.path() / "folder").string(), "DISPLAY=:0 ", true));
}

TEST(DrawingMemory, TheFileIsInTheUsersCacheFolder) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedCache = cache ? cache : "", savedHome = home ? home : "";
  setenv("XDG_CACHE_HOME", "/c", 1);
  setenv("HOME", "/h", 1);
  EXPECT_EQ(drawingMemoryFile(), "/c/intro/drawing");
  setenv("XDG_CACHE_HOME", "relative", 1);  // a relative folder is ignored, as XDG says
  EXPECT_EQ(drawingMemoryFile(), "/h/.cache/intro/drawing");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("HOME");
  EXPECT_EQ(drawingMemoryFile(), "");
  if (cache) setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
  if (home) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace intro::live

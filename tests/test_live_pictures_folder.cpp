// Where F12 saves: the desktop's pictures folder as xdg-user-dir names it, else the working
// folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "live/pictures_folder.h"

namespace intro::live {
namespace {

TEST(LivePicturesFolder, UserDirsNamesItUnderHomeOrAbsolutely) {
  struct Case {
    const char* file;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
      {"# comment\n  XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/data/pics\"",
       "/data/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},  // the home folder: not set
      {"XDG_PICTURES_DIR=\"$HOME\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"relative\"\n", std::nullopt},  // not allowed there
      {"XDG_PICTURES_DIR=\"$HOME/Unclosed\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b"},  // the last one counts
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(picturesFolderFromUserDirs(c.file, "/home/ann"), c.folder) << c.file;
}

TEST(LivePicturesFolder, TheEnvironmentThenUserDirsThenTheWorkingFolder) {
  const auto root = std::filesystem::temp_directory_path() / "intro-pictures-folder-test";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "config");
  std::filesystem::create_directories(root / "Bilder");
  std::filesystem::create_directories(root / "named");
  std::map<std::string, std::string> env{{"HOME", root.string()},
                                         {"XDG_CONFIG_HOME", (root / "config").string()}};
  const auto lookup = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  EXPECT_EQ(picturesFolder(lookup), ".");  // no user-dirs.dirs
  std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(picturesFolder(lookup), (root / "Bilder").string());
  env["XDG_PICTURES_DIR"] = (root / "named").string();
  EXPECT_EQ(picturesFolder(lookup), (root / "named").string());
  env["XDG_PICTURES_DIR"] = (root / "missing").string();  // a folder that is not there
  EXPECT_EQ(picturesFolder(lookup), (root / "Bilder").string());
  std::filesystem::remove_all(root / "Bilder");
  EXPECT_EQ(picturesFolder(lookup), ".");
  std::filesystem::remove_all(root);
}

TEST(LivePicturesFolder, HomeIsWrittenAsTilde) {
  EXPECT_EQ(withHomeAsTilde("/home/ann/Pictures/a.png", "/home/ann"), "~/Pictures/a.png");
  EXPECT_EQ(withHomeAsTilde("/home/ann/Pictures/a.png", "/home/ann/"), "~/Pictures/a.png");
  EXPECT_EQ(withHomeAsTilde("/home/anna/a.png", "/home/ann"), "/home/anna/a.png");
  EXPECT_EQ(withHomeAsTilde("/tmp/a.png", nullptr), "/tmp/a.png");
  EXPECT_EQ(withHomeAsTilde("/a.png", "/"), "/a.png");
}

}  // namespace
}  // namespace intro::live

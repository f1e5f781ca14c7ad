// What the live window remembers: the settings file read and written back, and a broken or
// foreign file ignored with one warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "files/input_file.h"
#include "live/live_settings.h"

namespace intro::live {
namespace {

TEST(LiveSettings, WrittenSettingsReadBackTheSame) {
  LiveSettings s;
  s.window = PictureRect{-20, 35, 700, 500};  // a place left of the first screen
  s.fullScreen = true;
  s.sound = {35, true};
  s.drawing = DrawingPath::Cpu;
  std::string why;
  EXPECT_EQ(parseSettings(formatSettings(s), why), s) << why;
  EXPECT_EQ(parseSettings(formatSettings(LiveSettings{}), why), LiveSettings{}) << why;
}

TEST(LiveSettings, AFileThatIsNotTheseSettingsIsRefusedWithWhy) {
  const std::string heading = "# intro: the live window's settings\n";
  struct Case {
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"[Window]\nwidth=3\n", "does not begin as this player's settings do"},
      {heading + "volume = 101\n", "line 2 is not a setting this player knows: volume = 101"},
      {heading + "window = 0x10+0+0\n", "line 2"},
      {heading + "window = 10x10+0\n", "line 2"},
      {heading + "mute = maybe\n", "line 2"},
      {heading + "\n# a comment\ncolour = red\n", "line 4"},
      {heading + "volume\n", "line 2"},
      {heading + "drawing = vulkan\n", "line 2"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parseSettings(c.text, why).has_value()) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(LiveSettings, TheFileLivesInTheXdgConfigFolder) {
  std::map<std::string, std::string> env{{"HOME", "/home/ann"}};
  const auto lookup = [&](const char* n) -> const char* {
    auto it = env.find(n);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  EXPECT_EQ(settingsPath(lookup), "/home/ann/.config/intro/live-window.conf");
  env["XDG_CONFIG_HOME"] = "/cfg";
  EXPECT_EQ(settingsPath(lookup), "/cfg/intro/live-window.conf");
  env["XDG_CONFIG_HOME"] = "relative";  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(settingsPath(lookup), "/home/ann/.config/intro/live-window.conf");
  env.clear();
  EXPECT_EQ(settingsPath(lookup), "");
}

TEST(LiveSettings, ReadingAMissingFileGivesTheDefaultsAndAForeignOneAWarning) {
  const auto root = std::filesystem::temp_directory_path() / "intro-live-settings-test";
  std::filesystem::remove_all(root);
  const std::string path = (root / "intro" / "live-window.conf").string();
  SettingsRead read = readSettings(path);
  EXPECT_EQ(read.settings, LiveSettings{});
  EXPECT_EQ(read.warning, "");
  LiveSettings s;
  s.sound = {80, false};
  EXPECT_EQ(writeSettings(path, s), "");  // makes the folder
  read = readSettings(path);
  EXPECT_EQ(read.settings, s);
  EXPECT_FALSE(files::isInput(path));  // so it may be written again
  EXPECT_EQ(writeSettings(path, LiveSettings{}), "");
  EXPECT_EQ(readSettings(path).settings, LiveSettings{});
  std::ofstream(path) << "\x89PNG\r\n";
  read = readSettings(path);
  EXPECT_EQ(read.settings, LiveSettings{});
  EXPECT_NE(read.warning.find(path + ": does not begin"), std::string::npos) << read.warning;
  EXPECT_NE(read.warning.find("written anew"), std::string::npos) << read.warning;
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace intro::live

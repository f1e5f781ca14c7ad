// Reading and writing files (files/): inputs that are refused before they are read, outputs that
// appear whole or not at all and never replace what they must not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <variant>

#include "files/input_file.h"
#include "files/interrupts.h"
#include "files/output_file.h"
#include "files/output_folder.h"
#include "files/printable.h"
#include "live/png_file.h"

namespace intro::files {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forgetInputs();
    dir = fs::temp_directory_path() / ("intro-files-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string contents(const std::string& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  }
  fs::path dir;
};

TEST(Printable, ControlBytesBecomeHexEscapes) {
  EXPECT_EQ(printable("show.bin"), "show.bin");
  EXPECT_EQ(printable("a\nb\tc\x1b[31m\x7f"), "a\\x0Ab\\x09c\\x1B[31m\\x7F");
  EXPECT_EQ(printable("caf\xC3\xA9 \xC2\x9B"), "caf\xC3\xA9 \\xC2\\x9B");  // é stays, CSI does not
}

TEST_F(FilesTest, ReadsARegularFileWithinItsLimit) {
  std::ofstream(path("a.bin")) << "12345";
  auto read = readFile(path("a.bin"), 5);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(read));
  EXPECT_EQ(std::get<0>(read).size(), 5u);
  EXPECT_TRUE(isInput(path("a.bin")));
  auto large = readFile(path("a.bin"), 4);
  ASSERT_TRUE(std::holds_alternative<ReadError>(large));
  EXPECT_TRUE(std::get<ReadError>(large).tooLarge);
  EXPECT_EQ(std::get<ReadError>(large).size, 5u);
}

TEST_F(FilesTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_directories(dir / "folder");
  for (const std::string& p :
       {path("pipe"), path("folder"), path("missing"), std::string("/dev/zero")}) {
    auto read = readFile(p, 1000);
    ASSERT_TRUE(std::holds_alternative<ReadError>(read)) << p;
    EXPECT_FALSE(std::get<ReadError>(read).reason.empty());
  }
}

TEST_F(FilesTest, AReadErrorIsAnErrorNotAnEmptyFile) {
  // Reading a process's own memory at address 0 fails with EIO.
  auto read = readFile("/proc/self/mem", 1000);
  ASSERT_TRUE(std::holds_alternative<ReadError>(read));
  EXPECT_NE(std::get<ReadError>(read).reason.find("Input/output error"), std::string::npos)
      << std::get<ReadError>(read).reason;
}

TEST_F(FilesTest, AHugeSparseFileIsRefusedBeforeItIsRead) {
  const int fd = ::open(path("huge").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{4} << 30), 0);
  ::close(fd);
  auto read = readFile(path("huge"), 64u << 20);
  ASSERT_TRUE(std::holds_alternative<ReadError>(read));
  EXPECT_EQ(std::get<ReadError>(read).size, std::uint64_t{4} << 30);
}

TEST_F(FilesTest, OutputAppearsOnlyWhenCommitted) {
  const std::string out = path("a.gif");
  {
    OutputFile f;
    ASSERT_EQ(f.open(out, false), "");
    std::fputs("half", f.file());
    std::fflush(f.file());
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(fs::path(f.tempPath()).parent_path(), dir);
  }  // given up without commit: the temporary file goes too
  EXPECT_TRUE(entries().empty());
  OutputFile f;
  ASSERT_EQ(f.open(out, false), "");
  std::fputs("whole", f.file());
  EXPECT_EQ(f.commit(), "");
  EXPECT_EQ(contents(out), "whole");
  EXPECT_EQ(entries(), std::vector<std::string>{"a.gif"});
}

// What is at the target, with and without force: the message (empty when written) and what the
// target and the file a link points to hold afterwards.
TEST_F(FilesTest, TargetsThatAreRefusedOrReplaced) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& target, const fs::path& victim);
    bool refusedWithoutForce, refusedWithForce;
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}, false, false},
      {"an existing file", [](const fs::path& t, const fs::path&) { std::ofstream(t) << "old"; },
       true, false},
      {"a symbolic link", [](const fs::path& t, const fs::path& v) { fs::create_symlink(v, t); },
       true, false},
      {"a dangling symbolic link",
       [](const fs::path& t, const fs::path& v) { fs::create_symlink(v.string() + "-gone", t); },
       true, false},
      {"a folder", [](const fs::path& t, const fs::path&) { fs::create_directory(t); }, true, true},
      // A pipe is written to as a stream; this one has no reader, so it is refused.
      // A pipe is written to as a stream; this one has no reader, so it is refused.
      {"a pipe", [](const fs::path& t, const fs::path&) { ::mkfifo(t.c_str(), 0600); }, true, true},
  };
  for (const Case& c : cases)
    for (bool force : {false, true}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      forgetInputs();
      const fs::path target = dir / "out.bin", victim = dir / "victim";
      std::ofstream(victim) << "victim";
      c.make(target, victim);
      const std::string error = writeFile(target.string(), bytesOf("new"), force);
      const bool refused = force ? c.refusedWithForce : c.refusedWithoutForce;
      EXPECT_EQ(!error.empty(), refused) << c.name << (force ? " with force: " : ": ") << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
      EXPECT_EQ(contents(victim.string()), "victim") << c.name;  // never written through a link
      if (!refused) {
        EXPECT_EQ(contents(target.string()), "new") << c.name;
      }
      for (const auto& e : entries()) EXPECT_EQ(e.find(".part"), std::string::npos) << c.name;
    }
}

TEST_F(FilesTest, AnInputIsNeverReplaced) {
  std::ofstream(path("show.txt")) << "description";
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(readFile(path("show.txt"), 100)));
  fs::create_symlink(path("show.txt"), path("link"));
  fs::create_hard_link(path("show.txt"), path("hard"));
  for (const char* name : {"show.txt", "link", "hard"})
    EXPECT_NE(writeFile(path(name), bytesOf("payload"), true).find("own inputs"), std::string::npos)
        << name;
  EXPECT_EQ(contents(path("show.txt")), "description");
}

TEST_F(FilesTest, ATargetThatAppearsMeanwhileIsKept) {
  OutputFile f;
  ASSERT_EQ(f.open(path("late.png"), false), "");
  std::ofstream(path("late.png")) << "someone else's";
  EXPECT_NE(f.commit(), "");
  EXPECT_EQ(contents(path("late.png")), "someone else's");
  EXPECT_EQ(entries(), std::vector<std::string>{"late.png"});
}

TEST_F(FilesTest, AnInterruptedOutputIsRemoved) {
  OutputFile f;
  ASSERT_EQ(f.open(path("a.wav"), false), "");
  std::fputs("half", f.file());
  ::raise(SIGTERM);  // noted, not fatal, while the output is open
  EXPECT_TRUE(interrupted());
  EXPECT_EQ(f.commit(), kInterruptedMessage);
  EXPECT_TRUE(entries().empty());
}

TEST_F(FilesTest, AFolderOfFilesLandsWholeOrNotAtAll) {
  const std::string folder = path("shots");
  {
    OutputFolder out;
    ASSERT_EQ(out.open(folder, false, true), "");
    EXPECT_EQ(out.add("a.png", bytesOf("a")), "");
  }  // not committed: nothing is left
  EXPECT_TRUE(entries().empty());
  OutputFolder out;
  ASSERT_EQ(out.open(folder, false, true), "");
  EXPECT_EQ(out.add("a.png", bytesOf("a")), "");
  EXPECT_EQ(out.add("b.png", bytesOf("b")), "");
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_EQ(out.commit(), "");
  EXPECT_EQ(contents(folder + "/b.png"), "b");
  EXPECT_EQ(entries(), std::vector<std::string>{"shots"});
}

// The folders above a new one are made at once and go again with it, but not one that something
// else came into meanwhile.
TEST_F(FilesTest, TheFoldersMadeAboveANewFolderGoWithIt) {
  {
    OutputFolder out;
    ASSERT_EQ(out.open(path("a/b/c"), false, true), "");
    EXPECT_TRUE(fs::is_directory(path("a/b")));
    EXPECT_EQ(out.add("x.png", bytesOf("x")), "");
  }
  EXPECT_TRUE(entries().empty());
  {
    OutputFolder out;
    ASSERT_EQ(out.open(path("a/b/c"), false, true), "");
    std::ofstream(path("a/theirs.txt")) << "theirs";
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"a"});
  EXPECT_FALSE(fs::exists(path("a/b")));
  EXPECT_EQ(contents(path("a/theirs.txt")), "theirs");
}

// What a command says of its files comes once they are certain to land, and when it cannot be
// said, they do not land.
TEST_F(FilesTest, AFolderLandsOnlyOnceItsFilesAreAnnounced) {
  auto write = [&](const std::string& announcement) {
    OutputFolder out;
    if (auto e = out.open(path("new"), false, true); !e.empty()) return e;
    if (auto e = out.add("a.png", bytesOf("a")); !e.empty()) return e;
    if (auto e = out.add("b.png", bytesOf("b")); !e.empty()) return e;
    return out.commit([&](const std::vector<std::string>& names) {
      EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png"}));
      EXPECT_FALSE(fs::exists(path("new")));
      return announcement;
    });
  };
  EXPECT_EQ(write("standard output: writing failed"), "standard output: writing failed");
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(write(""), "");
  EXPECT_EQ(contents(path("new/b.png")), "b");
}

TEST_F(FilesTest, FilesIntoAnExistingFolderReplaceOnlyTheirOwnNames) {
  std::ofstream(path("victim")) << "victim";
  std::ofstream(path("mine.txt")) << "the author's";
  fs::create_symlink(path("victim"), path("a.png"));
  auto write = [&](bool force) {
    OutputFolder out;
    if (auto e = out.open(dir.string(), force, false); !e.empty()) return e;
    if (auto e = out.add("a.png", bytesOf("new a")); !e.empty()) return e;
    if (auto e = out.add("b.png", bytesOf("new b")); !e.empty()) return e;
    return out.commit();
  };
  EXPECT_NE(write(false), "");  // a.png is there already: nothing moves
  EXPECT_FALSE(fs::exists(path("b.png")));
  EXPECT_EQ(write(true), "");
  EXPECT_EQ(contents(path("a.png")), "new a");  // the link itself replaced
  EXPECT_FALSE(fs::is_symlink(path("a.png")));
  EXPECT_EQ(contents(path("victim")), "victim");
  EXPECT_EQ(contents(path("mine.txt")), "the author's");
  EXPECT_EQ(entries(), (std::vector<std::string>{"a.png", "b.png", "mine.txt", "victim"}));
}

// Hundreds of files (moved into place by several threads) land whole, or, when one of them cannot
// be moved, none of the new ones is left.
TEST_F(FilesTest, AManyFileFolderLandsWholeOrNotAtAll) {
  std::ofstream(path("mine.txt")) << "the author's";
  auto write = [&](const std::string& lost) {
    OutputFolder out;
    if (auto e = out.open(dir.string(), false, false); !e.empty()) return e;
    for (int i = 0; i < 500; ++i) {
      const std::string name = "s-" + std::to_string(i) + ".png";
      if (auto e = out.add(name, bytesOf(name)); !e.empty()) return e;
    }
    if (!lost.empty()) fs::remove(fs::path(out.stagingPath()) / lost);
    return out.commit();
  };
  EXPECT_NE(write("s-321.png").find("s-321.png: cannot be written"), std::string::npos);
  EXPECT_EQ(entries(), std::vector<std::string>{"mine.txt"});
  ASSERT_EQ(write(""), "");
  EXPECT_EQ(entries().size(), 501u);
  for (int i : {0, 250, 499})
    EXPECT_EQ(contents(path(("s-" + std::to_string(i) + ".png").c_str())),
              "s-" + std::to_string(i) + ".png");
}

// Files written from several threads while the disk is flushed early in the background (every
// few megabytes) land whole; an output given up during a flush leaves nothing.
TEST_F(FilesTest, FilesWrittenDuringEarlyFlushesLandWhole) {
  const std::vector<std::uint8_t> big(3u << 20, 0x5a);
  auto write = [&](bool commit) {
    OutputFolder out;
    if (auto e = out.open(dir.string(), false, false); !e.empty()) return e;
    std::vector<std::string> errors(4);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
      writers.emplace_back([&, t] {
        for (int i = 0; i < 3 && errors[t].empty(); ++i)
          errors[t] = out.add("b-" + std::to_string(t) + "-" + std::to_string(i), big);
      });
    for (std::thread& w : writers) w.join();
    for (const std::string& e : errors)
      if (!e.empty()) return e;
    return commit ? out.commit() : std::string("given up");
  };
  EXPECT_EQ(write(false), "given up");
  EXPECT_TRUE(entries().empty());
  ASSERT_EQ(write(true), "");
  ASSERT_EQ(entries().size(), 12u);
  for (const std::string& name : entries())
    EXPECT_EQ(fs::file_size(path(name.c_str())), big.size());
}

// F12 picks the name: a name that is taken, by a file or by a link, is passed over, never
// replaced or written through.
TEST_F(FilesTest, AScreenshotNamedByTheProgramNeverReplacesAFile) {
  std::ofstream(path("intro-screenshot-0001.png")) << "the first";
  fs::create_symlink(path("victim"), path("intro-screenshot-0002.png"));
  const media::RgbImage picture{2, 2, std::vector<std::uint8_t>(12, 200)};
  using Saved = std::variant<fs::path, std::string>;
  EXPECT_EQ(live::saveNumberedScreenshot(dir.string(), picture),
            Saved(fs::path(path("intro-screenshot-0003.png"))));
  EXPECT_EQ(contents(path("intro-screenshot-0001.png")), "the first");
  EXPECT_FALSE(fs::exists(path("victim")));
  EXPECT_EQ(live::saveNumberedScreenshot(dir.string(), picture),
            Saved(fs::path(path("intro-screenshot-0004.png"))));
}

}  // namespace
}  // namespace intro::files

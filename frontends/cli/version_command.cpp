// `intro --version [--verbose]`: what was built, what of it works here, and the licences.
#include <zlib.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "cli/build_info.h"
#include "cli/commands.h"
#include "media/crc32.h"
#include "media/png_reader.h"
#include "render/child_process.h"

namespace intro::cli {

namespace {

// Where the program was installed: PREFIX, when it runs as PREFIX/bin/intro.
std::filesystem::path installPrefix() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path().parent_path();
}

// An installed file under PREFIX/share, or nothing when it is not there.
std::filesystem::path installed(const std::filesystem::path& underShare) {
  const auto prefix = installPrefix();
  std::error_code ec;
  if (prefix.empty() || !std::filesystem::is_regular_file(prefix / "share" / underShare, ec))
    return {};
  return prefix / "share" / underShare;
}

}  // namespace

void addVersionOptions(CLI::App& app, VersionOptions& options) {
  app.add_flag(
      "--version", options.version,
      "Print the version, the commit, the build type and what this build can do, and exit");
  app.add_flag("--verbose", options.verbose,
               "With --version: also the licences and the libraries the program was built with");
}

void printVersion(bool verbose) {
  const BuildInfo& info = buildInfo();
  std::cout << "intro " << info.version << " (commit " << info.commit << ", " << info.buildType
            << " build)\n";
  std::cout << "live window: "
            << (info.liveWindow ? "yes (SDL2)"
                                : "no: built without SDL2 (use --headless or render)")
            << "\n";
  const auto page = installed("intro/web/index.html").parent_path();
  std::cout << "web page: "
            << (page.empty()
                    ? std::string("not installed with this program (web/build.sh builds it)")
                    : "installed in " + page.string())
            << "\n";
  const auto ffmpeg = render::findProgram("ffmpeg");
  std::cout << "video export (.mp4, .mkv, .webm): "
            << (ffmpeg ? "yes, through " + *ffmpeg
                       : std::string("no: no ffmpeg program on PATH (install ffmpeg for it)"))
            << "\n";
  std::cout << "pictures, animations and sound (.png, .gif, .wav): yes\n";
  if (!verbose) {
    std::cout << "licence: GPL-2.0-or-later (intro --version --verbose for the details)\n";
    return;
  }
  std::cout << "libraries: libpng " << intro::media::pngLibraryVersion() << ", zlib "
            << ZLIB_VERSION << ", CLI11 " << CLI11_VERSION << (info.liveWindow ? ", SDL2" : "")
            << "; CRC-32 by " << intro::media::crc32Implementation() << "\n\n";
  std::cout
      << "intro is free software: you can redistribute it and/or modify it under the terms of the\n"
         "GNU General Public License as published by the Free Software Foundation, either version\n"
         "2 of the License, or (at your option) any later version (GPL-2.0-or-later). It comes\n"
         "with NO WARRANTY, to the extent permitted by law.\n\n"
         "The three BIOS fonts built into the program (8x8, 8x14, 8x16) are made from the console\n"
         "fonts of Debian's console-data package (the Linux Console Tools data; the ISO 8859 "
         "fonts\n"
         "are by Kosta Kostis), distributed under the GNU General Public License, version 2.\n\n"
         "The full texts: LICENSE and assets/fonts/LICENSE.md in the sources";
  if (const auto copyright = installed("doc/intro/copyright"); !copyright.empty())
    std::cout << ", " << copyright.string() << " and fonts-LICENSE.md beside it";
  std::cout << ".\n";
}

}  // namespace intro::cli

// Makes the built-in show at build time, the way `intro build` makes any show: the picture is
// drawn into the work folder, the description, script and tune are copied beside it from the
// sources, the payload is built from the description and checked, and written out.
//
//   make_builtin_show SOURCE_DIR WORK_DIR OUT.bin
#include <filesystem>
#include <fstream>
#include <iostream>

#include "builtin_show/show_picture.h"
#include "description/indexed_png.h"
#include "description/show_builder.h"
#include "description/show_checker.h"
#include "media/refresh_image.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_builtin_show SOURCE_DIR WORK_DIR OUT.bin\n";
    return 2;
  }
  const fs::path source = argv[1], work = argv[2], out = argv[3];
  std::error_code ec;
  fs::create_directories(work, ec);
  for (const char* name : {"show.txt", "script.txt", "tune.mml"}) {
    fs::copy_file(source / name, work / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::cerr << "make_builtin_show: " << (source / name).string() << ": " << ec.message()
                << "\n";
      return 1;
    }
  }
  const intro::builtin_show::ShowPicture drawn = intro::builtin_show::drawSunsetCoast();
  intro::description::IndexedImage png;
  png.width = 320;
  png.height = 200;
  png.colours = 256;
  png.pixels = drawn.pixels;
  for (std::size_t i = 0; i < drawn.palette.size(); ++i)
    png.palette[i] = intro::media::dacTo8Bit(drawn.palette[i]);
  if (auto e = intro::description::writeIndexedPng((work / "picture.png").string(), png, true);
      !e.empty()) {
    std::cerr << "make_builtin_show: " << e << "\n";
    return 1;
  }
  auto built = intro::description::buildShowFile(work / "show.txt");
  if (auto* e = std::get_if<intro::description::BuildError>(&built)) {
    std::cerr << "make_builtin_show: " << e->text() << "\n";
    return 1;
  }
  const auto& image = std::get<intro::payload::PayloadImage>(built);
  const auto findings = intro::description::checkShow(image);
  for (const auto& f : findings)
    std::cerr << "built-in show: " << f.where << ": " << f.what << "\n";
  if (!findings.empty()) return 1;
  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(image.bytes.data()),
          static_cast<std::streamsize>(image.bytes.size()));
  o.close();
  if (!o) {
    std::cerr << "make_builtin_show: " << out.string() << ": cannot be written\n";
    return 1;
  }
  return 0;
}

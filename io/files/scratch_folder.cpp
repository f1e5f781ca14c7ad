#include "files/scratch_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/output_file.h"
#include "files/printable.h"

namespace intro::files {

ScratchFolder::~ScratchFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::open(const std::string& target) {
  const std::string path = detail::temporaryNameBeside(target);
  if (::mkdir(path.c_str(), 0700) != 0)
    return printable(target) + ": cannot be written (" + std::strerror(errno) + ")";
  path_ = path;
  return {};
}

}  // namespace intro::files
